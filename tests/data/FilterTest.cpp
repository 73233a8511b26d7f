#include "DataTestSupport.h"

#include <algorithm>
#include <limits>

namespace {

struct FilterCase {
    const char *filter;
    QList<int> nodes;  // rmt_osgar of the rows that pass
};

const QList<int> all = {10, 11, 57, 60, 61, 70, 71, 72};

const FilterCase goodCases[] = {
    {"cod_empr > 0", {10, 11, 57, 60, 61, 70, 72}},
    {"num_nive = 3", {60, 61}},
    {"rmt_ante = 57", {60, 61}},
    {"rmt_ante < 0", {72}},
    {"COD_NIVE > 0", {10, 11, 57, 61, 71, 72}},
    {"rmt_osgar >= 0", all},
    {"cod_nive >= 0", {10, 11, 57, 61, 70, 71, 72}},
    {"", all},
    {"ide_arbo = 'B2'", {61}},
    {"nom_nive = 'O''Brien'", {57}},
    {"nom_nive = 'norte'", {72}},
    {"nom_nive > 'S'", {11, 72}},
    {"[nom_nive] = 'Sur'", {11}},
    {"nom_nive IS NULL", {60}},
    {"nom_nive is not null", {10, 11, 57, 61, 70, 71, 72}},
    {"NOT (num_nive = 1)", {57, 60, 61, 71, 72}},
    {"NOT nom_nive = 'Sur'", {10, 57, 61, 70, 71, 72}},
    {"num_nive = 1 OR num_nive = 3", {10, 11, 60, 61, 70}},
    {"(num_nive = 2 AND rmt_ante = 10) or cod_empr = 2", {57, 70, 72}},
    {"rmt_ante = 57 AND cod_nive > 0", {61}},
    {"cod_nive > 0 and rmt_ante = 57", {61}},
    {"rmt_ante <> 0", {57, 60, 61, 71, 72}},
    {"3 > num_nive", {10, 11, 57, 70, 71, 72}},
    {"rmt_ante = -1", {72}},
    {"num_nive = 2.5", {}},
    {"num_nive = 2.0", {57, 71, 72}},
    {"rmt_osgar = '61'", {61}},
    {"rmt_ante = 12345", {}},
    {"act_hora >= '2024-03-01'", {57}},
    {"act_hora < '2024-03-01 00:00:00' AND act_hora IS NOT NULL", {10}},
};

class Filters : public ::testing::Test {
protected:
    FakeConnection conn;
    TClientDataSet ds;
    void SetUp() override { attach(ds, conn); }
};

TEST_F(Filters, SelectTheRowsThatPassOnOpenAndWhileOpen)
{
    for (const FilterCase &c : goodCases) {
        SCOPED_TRACE(c.filter);
        ds.Close();
        ds.SetFilter(c.filter);
        ds.SetFiltered(true);
        ds.Open();
        EXPECT_EQ(column(ds, "rmt_osgar"), c.nodes);
        EXPECT_EQ(ds.RecordCount(), c.nodes.size());
        EXPECT_EQ(ds.IsEmpty(), c.nodes.isEmpty());
        EXPECT_EQ(walk(ds, "rmt_osgar"), c.nodes);
    }
    // The same expressions changed on the open dataset, one after the other.
    for (const FilterCase &c : goodCases) {
        SCOPED_TRACE(c.filter);
        ds.SetFilter(c.filter);
        EXPECT_EQ(column(ds, "rmt_osgar"), c.nodes);
        EXPECT_EQ(ds.RecNo(), c.nodes.isEmpty() ? 0 : 1);
    }
}

TEST_F(Filters, ThatDoNotParseRaiseQuotingThemAndChangeNothing)
{
    const char *bad[] = {
        "cod_empr >",      "cod_empr = = 1",    "foo = 1",          "(num_nive = 1",       "num_nive = 'abc'",
        "cod_empr > 0 garbage", "'a' = 'b'",    "nom_nive = 'open", "num_nive = 1 AND",    "cod_empr = rmt_ante",
        "act_hora = 5",    "num_nive == 1",     "num_nive = 1;",    "NOT",                 "nom_nive IS 3",
    };
    ds.SetFilter("num_nive = 3");
    ds.SetFiltered(true);
    ds.Open();
    ds.Next();
    for (const char *f : bad) {
        SCOPED_TRACE(f);
        EXPECT_RAISES(ds.SetFilter(f), EDatabaseError, "qryNodos", QStringLiteral("\"%1\"").arg(f));
        EXPECT_EQ(ds.Filter(), "num_nive = 3");
        EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({60, 61}));
        EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 61);
    }
    // Not filtered: only kept; it fails when filtering is switched on, or on Open.
    ds.SetFiltered(false);
    ds.SetFilter("foo = 1");
    EXPECT_RAISES(ds.SetFiltered(true), EDatabaseError, "\"foo = 1\"", "foo");
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(ds.RecordCount(), 8);
    ds.Close();
    ds.SetFiltered(true);
    EXPECT_RAISES(ds.Open(), EDatabaseError, "\"foo = 1\"");
    EXPECT_FALSE(ds.Active());
}

TEST_F(Filters, ChangingTheFilterPutsTheCursorOnTheFirstPassingRow)
{
    int scrolls = 0;
    ds.AfterScroll = [&](TDataSet *) { ++scrolls; };
    ds.SetFiltered(true);
    ds.Open();
    ds.Last();
    scrolls = 0;

    ds.SetFilter("rmt_ante = 57");
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 60);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(scrolls, 1);

    ds.SetFilter("rmt_ante < -100");
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.FieldByName("rmt_osgar")->IsNull());
    EXPECT_EQ(scrolls, 1);

    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(scrolls, 2);
}

TEST_F(Filters, LocateSeesOnlyThePassingRows)
{
    ds.SetFilter("cod_empr > 0");
    ds.SetFiltered(true);
    ds.Open();
    EXPECT_FALSE(ds.Locate("rmt_osgar", 71));  // company 0
    EXPECT_TRUE(ds.Locate("rmt_osgar", 72));
    ds.SetFilter("rmt_ante = 57");
    EXPECT_FALSE(ds.Locate("rmt_osgar", 72));
    EXPECT_TRUE(ds.Locate("rmt_osgar", 61));
}

TEST_F(Filters, AnEqualityStaysRightAfterRowsChange)
{
    ds.setObjectName("qryGnferul");
    ds.DefineFields({{.name = "cod_empr", .type = ftSmallint, .providerFlags = pfInUpdate | pfInWhere | pfInKey},
                     {.name = "rmt_osgar", .type = ftInteger, .providerFlags = pfInUpdate | pfInWhere | pfInKey},
                     {.name = "rmt_ante", .type = ftInteger}});
    ds.SetFilter("rmt_ante = 57");
    ds.SetFiltered(true);
    ds.Open();
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({60, 61}));

    ds.Append();
    ds.FieldByName("cod_empr")->SetAsInteger(1);
    ds.FieldByName("rmt_osgar")->SetAsInteger(90);
    ds.FieldByName("rmt_ante")->SetAsInteger(57);
    ds.Post();
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({60, 61, 90}));

    ds.SetFilter("rmt_ante = 0");
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({10, 11, 70}));
    ds.Locate("rmt_osgar", 11);
    ds.Delete();
    ds.SetFilter("rmt_ante = 0");
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({10, 70}));
    ds.SetFilter("rmt_ante = 57");
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({60, 61, 90}));

    ds.Locate("rmt_osgar", 60);
    ds.Edit();
    ds.FieldByName("rmt_ante")->SetAsInteger(0);
    ds.Post();  // no longer passes: the cursor goes to the next row
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({61, 90}));
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 61);
    ds.SetFilter("rmt_ante = 0");
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({10, 60, 70}));
}


// Field names and keywords in any case, also outside ASCII; a field that is
// not a data field cannot be filtered on.
TEST(FilterNames, AreFoundInAnyCaseAsTheFieldsAreNamed)
{
    TClientDataSet ds;
    ds.setObjectName("cdsAnios");
    ds.DefineFields({
        {.name = "Año", .type = ftInteger},
        {.name = "rmt_ante", .type = ftInteger},
        {.name = "Ñandú", .type = ftString, .size = 10},
        {.name = "calculado", .type = ftString, .size = 10, .kind = fkCalculated},
    });
    DataPacket p;
    p.columns = {{"AÑO", ftInteger, 0}, {"RMT_ANTE", ftInteger, 0}, {"ñandú", ftString, 10}};
    p.SetValues({{2020, 2021, 2022, 2023}, {1, -1, 1, 2}, {"uno", "dos", "uno", QVariant()}});
    p.rowCount = 4;
    ds.SetFiltered(true);
    ds.SetData(p);
    const auto years = [&] { return column(ds, "año"); };

    const FilterCase cases[] = {
        {"año = 2021", {2021}},
        {"AÑO >= 2022", {2022, 2023}},
        {"[ÑANDÚ] = 'uno'", {2020, 2022}},
        {"ñandú Is NuLl", {2023}},
        {"ÑANDÚ iS nOt NULL aNd RMT_Ante = 1", {2020, 2022}},
        {"Rmt_Ante = -1 Or año = 2023", {2021, 2023}},
        {"nOt rmt_ante = +1", {2021, 2023}},
        {"(rmt_ante = 1) AND NOT (Año = 2020)", {2022}},
        {"-1 = rmt_ante", {2021}},
        {"ñandú = 'o''uno'", {}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.filter);
        ds.SetFilter(c.filter);
        EXPECT_EQ(years(), c.nodes);
    }
    EXPECT_RAISES(ds.SetFilter("calculado = 'x'"), EDatabaseError, "calculado", "not a data field");
    EXPECT_RAISES(ds.SetFilter("CALCULADO IS NULL"), EDatabaseError, "CALCULADO", "not a data field");
    EXPECT_RAISES(ds.SetFilter("anio = 1"), EDatabaseError, "anio", "not found");
    EXPECT_RAISES(ds.SetFilter("año = 'dos'"), EDatabaseError, "año", "'dos'");
    EXPECT_RAISES(ds.SetFilter("año = -x"), EDatabaseError, "año = -x");
    EXPECT_EQ(ds.Filter(), "ñandú = 'o''uno'");
}

// An equality served by its column's index selects what a scan of every row
// selects, on keys of each kind, repeated, out of order, with nulls.
TEST(FilterIndex, AnswersWhatAScanAnswers)
{
    TClientDataSet ds;
    ds.setObjectName("cdsClaves");
    DataPacket p;
    p.columns = {{"fila", ftInteger, 0}, {"n", ftInteger, 0}, {"f", ftFloat, 0}, {"d", ftDateTime, 0},
                 {"s", ftString, 5}, {"b", ftBoolean, 0}, {"g", ftLargeint, 0}, {"t", ftString, 5}};
    const QDateTime day(QDate(2024, 6, 1), QTime(9, 0));
    const int rows = 60;
    QVector<QVariantList> values(p.columns.size());
    for (int r = 0; r < rows; ++r) {
        const int k = (r * 7) % 11;  // out of order, each key repeated
        values[0] << r;
        values[1] << (k == 4 ? QVariant() : QVariant(k - 5));
        values[2] << (k == 5 ? QVariant(-0.0) : k == 6 ? QVariant() : QVariant(k * 0.5));
        values[3] << (k == 7 ? QVariant() : QVariant(day.addSecs(3600 * (k % 4))));
        values[4] << (k == 8 ? QVariant() : QVariant(QString(QChar(u'a' + k % 5))));
        values[5] << (k == 9 ? QVariant() : QVariant(k % 2 == 0));
        values[6] << (k == 10 ? QVariant() : QVariant(qlonglong(k) << 33));
        values[7] << (r == rows - 1 ? QVariant() : QVariant(QStringLiteral("t%1").arg((r * 13) % 47)));
    }
    p.SetValues(values);
    p.rowCount = rows;
    ds.SetFiltered(true);
    ds.SetData(p);
    const auto selected = [&](const QString &filter) {
        ds.SetFilter(filter);
        return column(ds, "fila");
    };
    const QStringList keys = {
        "n = -5", "n = 0", "n = 5", "n = 99",
        "f = 0", "f = 2.5", "f = 0.5",
        "d = '2024-06-01 09:00:00'", "d = '2024-06-01 11:00'", "d = '2024-06-02'",
        "s = 'a'", "s = 'e'", "s = 'z'",
        "b = 1", "b = 0",
        "g = 8589934592", "g = 0", "g = 85899345920",
        "t = 't0'", "t = 't13'", "t = 't46'", "t = 't47'",
    };
    for (const QString &equality : keys) {
        SCOPED_TRACE(equality.toStdString());
        const QList<int> indexed = selected(equality);
        const QString field = equality.section(u' ', 0, 0);
        const QString key = equality.section(u' ', 2);
        EXPECT_EQ(indexed, selected(QStringLiteral("NOT (%1 <> %2)").arg(field, key)));
        EXPECT_EQ(selected(equality + QStringLiteral(" AND fila >= 0")), indexed);
        EXPECT_EQ(selected(QStringLiteral("fila >= 30 AND ") + equality),
                  QList<int>(indexed.begin() + (std::lower_bound(indexed.begin(), indexed.end(), 30) - indexed.begin()),
                             indexed.end()));
    }
    for (const char *field : {"n", "f", "d", "s", "b", "g", "t"}) {
        SCOPED_TRACE(field);
        const QList<int> nulls = selected(QStringLiteral("%1 IS NULL").arg(QLatin1String(field)));
        EXPECT_FALSE(nulls.isEmpty());
        EXPECT_TRUE(std::is_sorted(nulls.begin(), nulls.end()));
        EXPECT_EQ(nulls.size() + selected(QStringLiteral("%1 IS NOT NULL").arg(QLatin1String(field))).size(), rows);
    }
    EXPECT_EQ(selected("f = 0").size(), selected("f = -0").size());
    EXPECT_FALSE(selected("n = 0").isEmpty());
}
}

// Both ways of answering a filter (an equality through its column's index,
// anything else row by row) follow one comparison rule: integers compared
// exactly with any number written, NaN equal to NaN and after every other
// number.
TEST(FilterComparison, IsTheSameThroughTheIndexAndRowByRow)
{
    TClientDataSet ds;
    ds.setObjectName("cdsNumeros");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const qlonglong big = qlonglong(1) << 53;
    const qlonglong largest = std::numeric_limits<qlonglong>::max();
    DataPacket p;
    p.columns = {{"fila", ftInteger, 0}, {"f", ftFloat, 0}, {"g", ftLargeint, 0}};
    p.SetValues({{0, 1, 2, 3, 4, 5},
                 {1.5, nan, -2.0, nan, QVariant(), 0.0},
                 {big, big + 1, largest, -largest - 1, QVariant(), 7}});
    p.rowCount = 6;
    ds.SetFiltered(true);
    ds.SetData(p);
    const auto selected = [&](const QString &filter) {
        ds.SetFilter(filter);
        return column(ds, "fila");
    };
    const FilterCase cases[] = {
        {"f = 'nan'", {1, 3}},
        {"f = 'NaN'", {1, 3}},
        {"f <> 'nan'", {0, 2, 5}},
        {"f < 'nan'", {0, 2, 5}},
        {"f > 0", {0, 1, 3}},
        {"f = 1.5", {0}},
        {"g = 9007199254740992", {0}},
        {"g = 9007199254740993", {1}},
        {"g = 9007199254740993.0", {1}},
        {"g = '9007199254740993'", {1}},
        {"g > 9007199254740992.5", {1, 2}},
        {"g < 9007199254740992.5", {0, 3, 5}},
        {"g = 9223372036854775807", {2}},
        {"g = 9223372036854775808", {}},
        {"g < 9223372036854775808", {0, 1, 2, 3, 5}},
        {"g = -9223372036854775808", {3}},
        {"g > -9223372036854775809", {0, 1, 2, 3, 5}},
        {"g = 99999999999999999999999999", {}},
        {"g < 99999999999999999999999999", {0, 1, 2, 3, 5}},
        {"g = 7.5", {}},
        {"g >= -0.5", {0, 1, 2, 5}},
        {"g <= -0.5", {3}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(selected(c.filter), c.nodes);
        // Not an equality at the top: every row is tested on its own.
        EXPECT_EQ(selected(QStringLiteral("NOT (NOT (%1))").arg(QLatin1String(c.filter))), c.nodes);
        EXPECT_EQ(selected(QStringLiteral("%1 OR fila < 0").arg(QLatin1String(c.filter))), c.nodes);
    }
}

TEST(FilterDepth, IsBoundedWithAClearErrorAndLongChainsStayFlat)
{
    TClientDataSet ds;
    ds.setObjectName("cdsProfundo");
    DataPacket p;
    p.columns = {{"n", ftInteger, 0}};
    p.SetValues({{1, 2, 3}});
    p.rowCount = 3;
    ds.SetFiltered(true);
    ds.SetData(p);

    const QString deepest = QString(u'(').repeated(100) + QStringLiteral("n = 2") + QString(u')').repeated(100);
    ds.SetFilter(deepest);
    EXPECT_EQ(column(ds, "n"), QList<int>({2}));
    ds.SetFilter(QStringLiteral("NOT ").repeated(99) + QStringLiteral("n = 2"));
    EXPECT_EQ(column(ds, "n"), QList<int>({1, 3}));

    for (const QString &tooDeep : {QString(u'(').repeated(20000) + QStringLiteral("n = 2"),
                                   QStringLiteral("NOT ").repeated(20000) + QStringLiteral("n = 2"),
                                   QStringLiteral("(NOT ").repeated(51) + QStringLiteral("n = 2")}) {
        EXPECT_RAISES(ds.SetFilter(tooDeep), EDatabaseError, "nests more than 100 levels deep");
        EXPECT_EQ(column(ds, "n"), QList<int>({1, 3}));
    }

    // Conditions joined by AND or OR do not nest, however many.
    QStringList any;
    QStringList every;
    for (int i = 0; i < 100000; ++i) {
        any << QStringLiteral("n = %1").arg(i % 2 == 0 ? 3 : 100 + i);
        every << QStringLiteral("n <> %1").arg(100 + i);
    }
    ds.SetFilter(any.join(QStringLiteral(" OR ")));
    EXPECT_EQ(column(ds, "n"), QList<int>({3}));
    ds.SetFilter(every.join(QStringLiteral(" AND ")) + QStringLiteral(" AND n = 1"));
    EXPECT_EQ(column(ds, "n"), QList<int>({1}));
}
