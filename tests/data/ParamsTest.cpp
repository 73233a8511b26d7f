/*
 * Checks how a client dataset builds its parameters from the `:name` markers of its command text,
 * how types and values last when that text changes, and how they go out with a fetch. Setting the
 * command text is enough to build the list, so most cases work on a dataset alone. The two cases
 * that call Open first attach the dataset to a fake connection and then read the request which
 * that connection recorded.
 */
#include "DataTestSupport.h"

namespace {

// `names` is the expected list in order of first appearance, spelled as the first marker spells
// it.
struct MarkerCase {
    const char *name;
    const char *text;
    QStringList names;
};

class ParamsMarked : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(ParamsMarked, FollowTheNamesMarkedInTheCommandText)
{
    const MarkerCase &c = GetParam();
    SCOPED_TRACE(c.text);
    TClientDataSet ds;
    ds.SetCommandText(c.text);
    QStringList names;
    for (int i = 0; i < ds.Params().Count(); ++i)
        names << ds.Params()[i].Name();
    EXPECT_EQ(names, c.names);
}

// A marker is a colon with a name right behind it, outside quotes. So `: b` gives nothing, the
// pair in `x::int` is passed over, and '12:30' is plain text. In EachNameOnceIgnoringCase,
// `:COD_EMPR` repeats `:cod_empr`, so the list is cod_empr, x and the first spelling stays.
INSTANTIATE_TEST_SUITE_P(
    Params, ParamsMarked,
    ::testing::Values(
        MarkerCase{"NoMarker", "select * from gn_osgar", {}},
        MarkerCase{"InOrder", "where cod_empr = :cod_empr and cod_arbo = :cod_arbo", {"cod_empr", "cod_arbo"}},
        MarkerCase{"EachNameOnceIgnoringCase",
                   "where a.cod_empr = :cod_empr and b.cod_empr = :COD_EMPR and x = :x",
                   {"cod_empr", "x"}},
        MarkerCase{
            "RightAfterTheSign", "where cod_empr =:PCODEMPR1 and  ide_arbo =:PIDEARBO ", {"PCODEMPR1", "PIDEARBO"}},
        MarkerCase{"NotInsideQuotes", "where a = ':no' and b = \":nor\" and c = :yes", {"yes"}},
        MarkerCase{"NotADoubleColon", "select x::int, y::text from t where z = :z", {"z"}},
        MarkerCase{"DigitsAndUnderscores", "where d = '12:30' and e = :e1_2", {"e1_2"}},
        MarkerCase{"NotAColonAlone", "where a = : b", {}}),
    [](const ::testing::TestParamInfo<MarkerCase> &info) { return std::string(info.param.name); });

TEST(Params, ByNameIgnoreCaseAndAnUnknownNameRaisesNamingIt)
{
    TClientDataSet ds;
    ds.setObjectName("qryDepen");
    ds.SetCommandText("where a.rmt_ante = :rmt_osgar");
    ds.ParamByName("RMT_OSGAR").SetAsInteger(57);
    EXPECT_EQ(ds.Params()[0].AsInteger(), 57);
    // Equal addresses show that the lookup hands out the list's own parameter and not a copy, so a
    // value set through it is the value the dataset holds.
    EXPECT_EQ(&ds.ParamByName("Rmt_Osgar"), &ds.Params()[0]);
    // rmt_ante is in the text as a column and not as a marker, so it is no parameter.
    EXPECT_RAISES(ds.ParamByName("rmt_ante"), EDatabaseError, "qryDepen", "rmt_ante");
    EXPECT_THROW(ds.Params()[1], EListError);
}

TEST(Params, KeepTypesAndValuesOfNamesThatStayWhenTheTextChanges)
{
    TClientDataSet ds;
    ds.SetCommandText("where a = :a and b = :b");
    ds.DefineParams({{"A", ftSmallint}, {"B", ftString}});
    ds.ParamByName("a").SetText("5");
    ds.ParamByName("b").SetAsString("x");
    // The new text drops a, spells b as B and adds c. B moves from index 1 to index 0 and still
    // holds "x", so parameters are matched by name without regard to case and not by position.
    ds.SetCommandText("where b = :B and c = :c");
    ASSERT_EQ(ds.Params().Count(), 2);
    EXPECT_EQ(ds.Params()[0].Name(), "B");
    EXPECT_EQ(ds.Params()[0].AsString(), "x");
    EXPECT_EQ(ds.Params()[1].DataType(), ftUnknown);
    EXPECT_TRUE(ds.Params()[1].IsNull());
}

TEST(Params, DeclaredTypesStayUntilATypedSetterChangesThem)
{
    TClientDataSet ds;
    ds.setObjectName("QryNivel1");
    ds.SetCommandText("where a.cod_empr = :CODEMPR and a.cod_arbo = :CODARBO and a.ide_arbo = :IDEARBO");
    ds.DefineParams({{"CODEMPR", ftSmallint}, {"CODARBO", ftSmallint}, {"IDEARBO", ftString}});

    // SetText converts to the declared type: "5" becomes the number 5 for a smallint, "AB" stays
    // text for a string, and "AB" for a smallint raises.
    ds.Params()[1].SetText("5");
    EXPECT_EQ(ds.Params()[1].DataType(), ftSmallint);
    EXPECT_EQ(ds.Params()[1].Value(), QVariant(5));
    ds.Params()[2].SetText("AB");
    EXPECT_EQ(ds.Params()[2].Value(), QVariant("AB"));
    EXPECT_THROW(ds.Params()[0].SetText("AB"), EConvertError);
    ds.Params()[0].SetValue(QVariant(qlonglong(3)));
    EXPECT_EQ(ds.Params()[0].DataType(), ftSmallint);
    EXPECT_EQ(ds.Params()[0].Value(), QVariant(3));

    // A typed setter brings its own type, so the declared smallint turns into ftInteger here,
    // while SetText and SetValue above left it alone.
    ds.Params()[0].SetAsInteger(7);
    EXPECT_EQ(ds.Params()[0].DataType(), ftInteger);
    ds.Params()[1].SetAsSmallInt(-1);
    EXPECT_EQ(ds.Params()[1].AsInteger(), -1);
    ds.Params()[2].SetAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(ds.Params()[2].DataType(), ftDateTime);
    EXPECT_EQ(ds.Params()[2].AsString(), "2024-05-06 07:08:09");

    // With no declared type, the first text or value decides it. A plain date becomes a date and
    // time at the start of that day.
    TParam untyped("p");
    untyped.SetText("x");
    EXPECT_EQ(untyped.DataType(), ftString);
    TParam byValue("q");
    byValue.SetValue(QVariant(QDate(2024, 1, 2)));
    EXPECT_EQ(byValue.DataType(), ftDateTime);
    EXPECT_EQ(byValue.AsDateTime(), QDate(2024, 1, 2).startOfDay());
}

TEST(Params, TravelWithTheRequestWithTheirTypes)
{
    FakeConnection conn;
    TClientDataSet ds;
    attach(ds, conn, "qryGrafica");
    ds.SetCommandText("where a.cod_empr = :cod_empr and a.cod_arbo = :cod_arbo and a.ide_arbo = :ide_arbo");
    // cod_arbo is left without a value on purpose. It must still travel in its place, untyped and
    // null, or the values after it would shift.
    ds.ParamByName("COD_EMPR").SetAsSmallInt(1);
    ds.ParamByName("IDE_ARBO").SetAsString("A1");
    ds.Open();
    ASSERT_EQ(conn.server.fetches.size(), 1u);
    const FetchRequest &r = conn.server.fetches[0];
    EXPECT_EQ(r.provider, "DtsPNodos");
    EXPECT_EQ(r.commandText, ds.CommandText());
    ASSERT_EQ(r.params.size(), 3);
    EXPECT_EQ(r.params[0].name, "cod_empr");
    EXPECT_EQ(r.params[0].type, ftSmallint);
    EXPECT_EQ(r.params[0].value, QVariant(1));
    EXPECT_EQ(r.params[1].type, ftUnknown);
    EXPECT_TRUE(r.params[1].value.isNull());
    EXPECT_EQ(r.params[2].type, ftString);
    EXPECT_EQ(r.params[2].value, QVariant("A1"));
}

TEST(Params, DeclaredWithoutCommandTextAreTheWholeList)
{
    FakeConnection conn;
    TClientDataSet ds;
    attach(ds, conn, "QryNiveles");
    // No command text is ever set here, so the declarations alone supply the list.
    ds.DefineParams({{"PCODEMPR", ftSmallint}, {"PCODARBO", ftSmallint}, {"PIDEARBO", ftString}});
    ds.ParamByName("PIDEARBO").SetAsString("A1");
    ds.Open();
    ASSERT_EQ(conn.server.fetches.back().params.size(), 3);
    EXPECT_EQ(conn.server.fetches.back().params[0].type, ftSmallint);
    EXPECT_TRUE(conn.server.fetches.back().commandText.isEmpty());
}

}

namespace {

TEST(Params, OfALongTextAreEachNameOnceInOrderKeepingTheirValues)
{
    // 60,000 markers over 30,000 names, each name written twice in two cases.
    constexpr int names = 30000;
    QString text = QStringLiteral("select * from t where k in (");
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < names; ++i)
            text += (round == 0 ? QStringLiteral(":p%1, ") : QStringLiteral(":P%1, ")).arg(i);
    // The closing marker repeats p0 once more and must not add a parameter either.
    text += QStringLiteral(":p0)");
    TClientDataSet ds;
    ds.SetCommandText(text);
    ASSERT_EQ(ds.Params().Count(), names);
    // Steps of 997 sample 31 names, from p0 to p29910, which is enough to show a shift in the
    // order.
    for (int i = 0; i < names; i += 997)
        EXPECT_EQ(ds.Params()[i].Name(), QStringLiteral("p%1").arg(i));
    ds.ParamByName(QStringLiteral("P29999")).SetAsInteger(7);

    // The same names in another order: each keeps its parameter.
    QString reversed = QStringLiteral("where k in (");
    for (int i = names - 1; i >= 0; --i)
        reversed += QStringLiteral(":p%1,").arg(i);
    // p29999 moves from the last index to index 0 and must bring its 7 along. The one unknown name
    // comes last, at index 30000.
    ds.SetCommandText(reversed + QStringLiteral(":new)"));
    ASSERT_EQ(ds.Params().Count(), names + 1);
    EXPECT_EQ(ds.Params()[0].Name(), QStringLiteral("p29999"));
    EXPECT_EQ(ds.Params()[0].AsInteger(), 7);
    EXPECT_EQ(ds.Params()[names].Name(), QStringLiteral("new"));
}

}
