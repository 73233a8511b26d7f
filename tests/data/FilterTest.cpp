/*
 * Tests the filter language of the client dataset: which rows an expression selects, which texts
 * are refused, and what happens to the cursor and the previous filter in each case. The first half
 * runs over the node table of the fake server, both with the filter set before Open and with it
 * changed while open. The rest loads packets directly to control names, nulls, repeated keys and
 * extreme numbers. Several suites ask the same question in two forms, such as an equality and a
 * doubly negated one, and demand the same rows, so an index lookup and a row-by-row test cannot
 * drift apart.
 */
#include "DataTestSupport.h"

#include <algorithm>
#include <limits>

namespace {

struct FilterCase {
    const char *filter;
    QList<int> nodes;  // rmt_osgar of the rows that pass
};

// Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its
// filter text and not as raw bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << '"' << c.filter << '"';
}

// In table order, the order in which the rows are read back; the expected lists below follow it
// too.
const QList<int> all = {10, 11, 57, 60, 61, 70, 71, 72};

// A comparison with null is neither true nor false, even under NOT: node 60 has no name, so it is
// missing from both "nom_nive = 'Sur'" and its negation. Text compares by case, with capitals
// first, so "nom_nive > 'S'" takes both Sur and norte. Numbers compare by value whatever the
// storage: 2.0 matches level 2, 2.5 matches nothing. The order of entries matters as well, because
// one test starts each case from the one before it.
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

// The parameter is an index and not the case itself, so that a test can also reach the
// neighbouring case.
class GoodFilters : public Filters, public ::testing::WithParamInterface<size_t> {
protected:
    const FilterCase &filterCase() const { return goodCases[GetParam()]; }
};

TEST_P(GoodFilters, SelectTheRowsThatPassOnOpen)
{
    const FilterCase &c = filterCase();
    SCOPED_TRACE(c.filter);
    ds.SetFilter(c.filter);
    ds.SetFiltered(true);
    ds.Open();
    // The selection is read three ways, by row, by count and by cursor, since each could go wrong
    // without the others.
    EXPECT_EQ(column(ds, "rmt_osgar"), c.nodes);
    EXPECT_EQ(ds.RecordCount(), c.nodes.size());
    EXPECT_EQ(ds.IsEmpty(), c.nodes.isEmpty());
    EXPECT_EQ(walk(ds, "rmt_osgar"), c.nodes);
}

// Changed on the open dataset, from the expression of the row before.
TEST_P(GoodFilters, SelectTheRowsThatPassWhileOpen)
{
    const FilterCase &c = filterCase();
    SCOPED_TRACE(c.filter);
    // Adds the size before taking 1 away, so the unsigned sum cannot wrap below zero. With thirty
    // cases, case 0 starts from 29 and case 5 from 4.
    const size_t before = (GetParam() + std::size(goodCases) - 1) % std::size(goodCases);
    ds.SetFilter(goodCases[before].filter);
    ds.SetFiltered(true);
    ds.Open();
    ds.SetFilter(c.filter);
    EXPECT_EQ(column(ds, "rmt_osgar"), c.nodes);
    // RecNo counts from 1, and 0 stands for no current row.
    EXPECT_EQ(ds.RecNo(), c.nodes.isEmpty() ? 0 : 1);
}

// Names each instance by its index, because GoogleTest allows only letters, digits and underscores
// there, which the filter texts break.
INSTANTIATE_TEST_SUITE_P(Filters, GoodFilters, ::testing::Range(size_t(0), std::size(goodCases)),
                         [](const ::testing::TestParamInfo<size_t> &info) { return std::to_string(info.param); });

class BadFilters : public Filters, public ::testing::WithParamInterface<const char *> {};

TEST_P(BadFilters, RaiseQuotingThemAndChangeNothing)
{
    const char *f = GetParam();
    // Starts from a valid filter with the cursor on its second row, node 61. A refused filter that
    // still reselected the rows would put the cursor back on node 60.
    ds.SetFilter("num_nive = 3");
    ds.SetFiltered(true);
    ds.Open();
    ds.Next();
    EXPECT_RAISES(ds.SetFilter(f), EDatabaseError, "qryNodos", QStringLiteral("\"%1\"").arg(f));
    EXPECT_EQ(ds.Filter(), "num_nive = 3");
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({60, 61}));
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 61);
}

// Beyond plain syntax errors, these show the limits of the language: a condition compares one
// field with one constant, so two fields or two constants are refused, and the constant must suit
// the field's type, so 'abc' against a number fails while '61' in the good cases is accepted.
INSTANTIATE_TEST_SUITE_P(Filters, BadFilters,
                         ::testing::Values("cod_empr >", "cod_empr = = 1", "foo = 1", "(num_nive = 1",
                                           "num_nive = 'abc'", "cod_empr > 0 garbage", "'a' = 'b'", "nom_nive = 'open",
                                           "num_nive = 1 AND", "cod_empr = rmt_ante", "act_hora = 5", "num_nive == 1",
                                           "num_nive = 1;", "NOT", "nom_nive IS 3"));

// Not filtered, a filter that does not parse is only kept; it fails when
// filtering is switched on, or on Open.
TEST_F(Filters, ThatDoNotParseFailOnceFilteringIsOn)
{
    ds.SetFilter("num_nive = 3");
    ds.SetFiltered(true);
    ds.Open();
    // Filtering has to be off here, otherwise SetFilter itself would raise and keep the old text.
    ds.SetFiltered(false);
    ds.SetFilter("foo = 1");
    EXPECT_RAISES(ds.SetFiltered(true), EDatabaseError, "\"foo = 1\"", "foo");
    // The failed switch is undone as a whole: the flag stays off and all eight rows remain
    // visible.
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(ds.RecordCount(), 8);
    ds.Close();
    // On a closed dataset the flag is accepted without compiling the text. The error is put off
    // until Open, which then leaves the dataset inactive.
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
    // Opening and Last also fire AfterScroll, so the count starts again here to cover filter
    // changes alone.
    scrolls = 0;

    ds.SetFilter("rmt_ante = 57");
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 60);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(scrolls, 1);

    // The lowest rmt_ante is -1, so nothing passes. With no row to land on AfterScroll does not
    // fire, and the count stays at 1.
    ds.SetFilter("rmt_ante < -100");
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.FieldByName("rmt_osgar")->IsNull());
    EXPECT_EQ(scrolls, 1);

    // Rows come back and the cursor lands on one again, which brings the second scroll.
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(scrolls, 2);
}

// A filter changed on the open dataset to a text that differs from it only in
// its numbers keeps its conditions with the new numbers: it selects what that
// text compiled afresh selects, and refuses what that refuses.
TEST_F(Filters, ChangedNumbersSelectWhatTheTextCompiledAfreshSelects)
{
    // The order is part of the test, because ds goes from each text straight to the next.
    // Neighbours mostly differ in a number alone, but the number may change its kind, from integer
    // to fraction, to a sign, or to a value beyond 64 bits. Others change the operator, the
    // spacing or the shape, where the earlier conditions no longer fit.
    const char *texts[] = {
        "rmt_ante = 57",
        "rmt_ante = 10",
        "rmt_ante = 0",
        "rmt_ante = 12345",
        "rmt_ante = 57.0",
        "rmt_ante = 57.5",
        "rmt_ante = .5",
        "rmt_ante = 10.",
        "rmt_ante = 99999999999999999999",
        "rmt_ante = -1",
        "rmt_ante = -0",
        "rmt_ante < 0",
        "rmt_ante < 11",
        "rmt_ante < 58",
        "rmt_ante  <  58",
        "rmt_ante = 57 AND cod_nive > 0",
        "rmt_ante = 0 AND cod_nive > 5",
        "NOT (rmt_ante = 10)",
        "NOT (rmt_ante = 57)",
        "58 > rmt_ante",
        "11 > rmt_ante",
        "nom_nive = 5",
        "nom_nive = 6",
        "num_nive = 1",
        "num_nive = 3",
    };
    // The reference dataset is closed before each text and opened after it, so it carries no
    // conditions over from the text before. It reads the same server table as ds.
    TClientDataSet fresh;
    attach(fresh, conn, "qryFresco");
    fresh.SetFiltered(true);
    ds.SetFiltered(true);
    ds.Open();
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        ds.SetFilter(text);
        fresh.Close();
        fresh.SetFilter(text);
        fresh.Open();
        EXPECT_EQ(column(ds, "rmt_osgar"), column(fresh, "rmt_osgar"));
        EXPECT_EQ(ds.Filter(), text);
    }
    // Returns to a valid filter of the same shape, so that the bad number arrives by way of a
    // change of numbers only. The refusal must leave both the text and the selected rows alone.
    ds.SetFilter("rmt_ante = 57");
    EXPECT_RAISES(ds.SetFilter("rmt_ante = 57x"), EDatabaseError, "\"rmt_ante = 57x\"", "bad number");
    EXPECT_EQ(ds.Filter(), "rmt_ante = 57");
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({60, 61}));
}

TEST_F(Filters, LocateSeesOnlyThePassingRows)
{
    ds.SetFilter("cod_empr > 0");
    ds.SetFiltered(true);
    ds.Open();
    EXPECT_FALSE(ds.Locate("rmt_osgar", 71));  // company 0
    EXPECT_TRUE(ds.Locate("rmt_osgar", 72));
    ds.SetFilter("rmt_ante = 57");
    // Node 72 has parent -1 and was found a moment ago; under the new filter it must be out of
    // reach.
    EXPECT_FALSE(ds.Locate("rmt_osgar", 72));
    EXPECT_TRUE(ds.Locate("rmt_osgar", 61));
}

TEST_F(Filters, AnEqualityStaysRightAfterRowsChange)
{
    ds.setObjectName("qryGnferul");
    // The key flags matter: the fake server finds the row to change or delete by the key fields of
    // the request, and a company and a node number together identify a row.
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
    // The new row satisfies the current filter, so it shows at once, after the rows that were
    // there.
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({60, 61, 90}));

    ds.SetFilter("rmt_ante = 0");
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({10, 11, 70}));
    ds.Locate("rmt_osgar", 11);
    ds.Delete();
    // Sets the same text again after the delete. Node 11 must not come back, nor may rows behind
    // it be picked by positions that were right only before the removal.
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
    // Node 60 now has parent 0 and is listed between 10 and 70, in row order and not in the order
    // of the changes.
    ds.SetFilter("rmt_ante = 0");
    EXPECT_EQ(column(ds, "rmt_osgar"), QList<int>({10, 60, 70}));
}

// Field names and keywords in any case, also outside ASCII; a field that is
// not a data field cannot be filtered on.
// A dataset whose field names hold letters beyond ASCII, in cases other
// than the provider's.
class FilterNames : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        // Switched on before the data arrives and with an empty filter, so that all rows show at
        // first and each later SetFilter takes effect immediately.
        ds.SetFiltered(true);
        ds.SetData(p);
    }
    QList<int> years() { return column(ds, "año"); }

    TClientDataSet ds;
};

// Reuses FilterCase, but here nodes holds the years of the passing rows.
class FilterNamesTable : public FilterNames, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterNamesTable, AreFoundInAnyCaseAsTheFieldsAreNamed)
{
    ds.SetFilter(GetParam().filter);
    EXPECT_EQ(years(), GetParam().nodes);
}

// The rows are 2020 to 2023 with rmt_ante 1, -1, 1, 2 and the texts uno, dos, uno, null. So "nOt
// rmt_ante = +1" leaves 2021 and 2023, and adding "not null" to "= 1" gives 2020 and 2022. Signs,
// a constant on the left and a doubled quote inside text are covered too.
INSTANTIATE_TEST_SUITE_P(FilterNames, FilterNamesTable,
                         ::testing::Values(FilterCase{"año = 2021", {2021}}, FilterCase{"AÑO >= 2022", {2022, 2023}},
                                           FilterCase{"[ÑANDÚ] = 'uno'", {2020, 2022}},
                                           FilterCase{"ñandú Is NuLl", {2023}},
                                           FilterCase{"ÑANDÚ iS nOt NULL aNd RMT_Ante = 1", {2020, 2022}},
                                           FilterCase{"Rmt_Ante = -1 Or año = 2023", {2021, 2023}},
                                           FilterCase{"nOt rmt_ante = +1", {2021, 2023}},
                                           FilterCase{"(rmt_ante = 1) AND NOT (Año = 2020)", {2022}},
                                           FilterCase{"-1 = rmt_ante", {2021}}, FilterCase{"ñandú = 'o''uno'", {}}));

TEST_F(FilterNames, ThatAreNoDataFieldOrNoFieldAreRefused)
{
    // This filter is valid but matches no row. Its text has to survive each refusal below, and
    // each error names the field as the filter wrote it, in the same case.
    ds.SetFilter("ñandú = 'o''uno'");
    EXPECT_RAISES(ds.SetFilter("calculado = 'x'"), EDatabaseError, "calculado", "not a data field");
    EXPECT_RAISES(ds.SetFilter("CALCULADO IS NULL"), EDatabaseError, "CALCULADO", "not a data field");
    EXPECT_RAISES(ds.SetFilter("anio = 1"), EDatabaseError, "anio", "not found");
    EXPECT_RAISES(ds.SetFilter("año = 'dos'"), EDatabaseError, "año", "'dos'");
    EXPECT_RAISES(ds.SetFilter("año = -x"), EDatabaseError, "año = -x");
    EXPECT_EQ(ds.Filter(), "ñandú = 'o''uno'");
}

// Keys of each kind, repeated, out of order, with nulls: the columns n
// (integer), f (float), d (date and time), s and t (text), b (boolean) and g
// (64-bit), and fila, the row's number.
class FilterIndex : public ::testing::Test {
protected:
    static constexpr int kRows = 60;

    void SetUp() override
    {
        ds.setObjectName("cdsClaves");
        DataPacket p;
        p.columns = {{"fila", ftInteger, 0}, {"n", ftInteger, 0}, {"f", ftFloat, 0},    {"d", ftDateTime, 0},
                     {"s", ftString, 5},     {"b", ftBoolean, 0}, {"g", ftLargeint, 0}, {"t", ftString, 5}};
        const QDateTime day(QDate(2024, 6, 1), QTime(9, 0));
        QVector<QVariantList> values(p.columns.size());
        for (int r = 0; r < kRows; ++r) {
            // Multiplying by 7 modulo 11 runs through 0, 7, 3, 10, 6, 2, 9, 5, 1, 8, 4 and starts
            // over. In 60 rows each key occurs five or six times, never in neighbouring rows, so
            // an index has to gather scattered rows and return them in row order.
            const int k = (r * 7) % 11;  // out of order, each key repeated
            values[0] << r;
            // Values from -5 to 5; key 4, which would be -1, is null. Each of the following
            // columns gives up a different key for its nulls.
            values[1] << (k == 4 ? QVariant() : QVariant(k - 5));
            // Key 5 stores a negative zero in place of 2.5, and key 0 stores a positive one.
            // Looking for 0 must find both, and looking for 2.5 finds nothing.
            values[2] << (k == 5 ? QVariant(-0.0) : k == 6 ? QVariant() : QVariant(k * 0.5));
            // Four different hours, 9:00 to 12:00, all on one day, so a date without a time of
            // that day, or any other day, matches none.
            values[3] << (k == 7 ? QVariant() : QVariant(day.addSecs(3600 * (k % 4))));
            values[4] << (k == 8 ? QVariant() : QVariant(QString(QChar(u'a' + k % 5))));
            values[5] << (k == 9 ? QVariant() : QVariant(k % 2 == 0));
            // Shifted by 33 bits, so the low 32 bits of every value are zero; an index that cut
            // keys to 32 bits would take them all for one. Key 10 is null, which leaves
            // 85899345920 without a match.
            values[6] << (k == 10 ? QVariant() : QVariant(qlonglong(k) << 33));
            // Mostly distinct texts, unlike the other columns: 47 is prime, so rows 0 to 46 give
            // t0 to t46 once each and the later rows repeat some of them. The text t47 never
            // occurs.
            values[7] << (r == kRows - 1 ? QVariant() : QVariant(QStringLiteral("t%1").arg((r * 13) % 47)));
        }
        p.SetValues(values);
        p.rowCount = kRows;
        ds.SetFiltered(true);
        ds.SetData(p);
    }

    // Column fila equals the row's position, so the result lists the selected rows by number, in
    // the order they are shown.
    QList<int> selected(const QString &filter)
    {
        ds.SetFilter(filter);
        return column(ds, "fila");
    }

    TClientDataSet ds;
};

class FilterIndexKeys : public FilterIndex, public ::testing::WithParamInterface<const char *> {};

// An equality served by its column's index selects what a scan of every row
// selects.
TEST_P(FilterIndexKeys, AnswersWhatAScanAnswers)
{
    const QString equality = QString::fromUtf8(GetParam());
    const QList<int> indexed = selected(equality);
    // Splits the parameter at its spaces: the field is the first part, and the key is all from the
    // third part on, which keeps a date and its time together in one quoted text.
    const QString field = equality.section(u' ', 0, 0);
    const QString key = equality.section(u' ', 2);
    // The negated inequality has the same answer but is no equality at the top. Null rows drop out
    // of both, as a comparison with null stays undecided under NOT.
    EXPECT_EQ(indexed, selected(QStringLiteral("NOT (%1 <> %2)").arg(field, key)));
    // Every row satisfies the second condition, so combining the equality with it must not lose or
    // reorder rows.
    EXPECT_EQ(selected(equality + QStringLiteral(" AND fila >= 0")), indexed);
    // Here the equality comes second. The expected rows are the tail of the indexed ones from row
    // 30 on; lower_bound can find that point because the list is ascending.
    EXPECT_EQ(selected(QStringLiteral("fila >= 30 AND ") + equality),
              QList<int>(indexed.begin() + (std::lower_bound(indexed.begin(), indexed.end(), 30) - indexed.begin()),
                         indexed.end()));
}

// Some keys match nothing on purpose, such as 99, 'z' and 't47'. The boolean column is compared
// with 1 and 0.
INSTANTIATE_TEST_SUITE_P(FilterIndex, FilterIndexKeys,
                         ::testing::Values("n = -5", "n = 0", "n = 5", "n = 99", "f = 0", "f = 2.5", "f = 0.5",
                                           "d = '2024-06-01 09:00:00'", "d = '2024-06-01 11:00'", "d = '2024-06-02'",
                                           "s = 'a'", "s = 'e'", "s = 'z'", "b = 1", "b = 0", "g = 8589934592", "g = 0",
                                           "g = 85899345920", "t = 't0'", "t = 't13'", "t = 't46'", "t = 't47'"));

class FilterIndexNulls : public FilterIndex, public ::testing::WithParamInterface<const char *> {};

TEST_P(FilterIndexNulls, SplitTheRowsWithIsNotNull)
{
    const QLatin1String field(GetParam());
    const QList<int> nulls = selected(QStringLiteral("%1 IS NULL").arg(field));
    // Guards the test itself: with no nulls in the column, the sum below would hold without
    // proving anything.
    EXPECT_FALSE(nulls.isEmpty());
    EXPECT_TRUE(std::is_sorted(nulls.begin(), nulls.end()));
    EXPECT_EQ(nulls.size() + selected(QStringLiteral("%1 IS NOT NULL").arg(field)).size(), kRows);
}

INSTANTIATE_TEST_SUITE_P(FilterIndex, FilterIndexNulls, ::testing::Values("n", "f", "d", "s", "b", "g", "t"));

TEST_F(FilterIndex, NegativeZeroIsZero)
{
    // The column holds zeros of both signs, and either way of writing the constant must select the
    // same number of rows.
    EXPECT_EQ(selected("f = 0").size(), selected("f = -0").size());
    EXPECT_FALSE(selected("n = 0").isEmpty());
}

// Both ways of answering a filter (an equality through its column's index,
// anything else row by row) follow one comparison rule: integers compared
// exactly with any number written, NaN equal to NaN and after every other
// number.
class FilterComparison : public ::testing::TestWithParam<FilterCase> {
protected:
    void SetUp() override
    {
        ds.setObjectName("cdsNumeros");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Two to the power of 53 is where doubles stop telling neighbouring integers apart: this
        // number plus 1 rounds back to it. Rows 0 and 1 hold the two, so a comparison made in
        // doubles would confuse them.
        const qlonglong big = qlonglong(1) << 53;
        const qlonglong largest = std::numeric_limits<qlonglong>::max();
        DataPacket p;
        p.columns = {{"fila", ftInteger, 0}, {"f", ftFloat, 0}, {"g", ftLargeint, 0}};
        // Row 4 is null in both number columns and so appears in none of the expected lists. The
        // smallest 64-bit integer is written as -largest - 1 to stay within range.
        p.SetValues({{0, 1, 2, 3, 4, 5},
                     {1.5, nan, -2.0, nan, QVariant(), 0.0},
                     {big, big + 1, largest, -largest - 1, QVariant(), 7}});
        p.rowCount = 6;
        ds.SetFiltered(true);
        ds.SetData(p);
    }

    QList<int> selected(const QString &filter)
    {
        ds.SetFilter(filter);
        return column(ds, "fila");
    }

    TClientDataSet ds;
};

TEST_P(FilterComparison, IsTheSameThroughTheIndexAndRowByRow)
{
    const FilterCase &c = GetParam();
    EXPECT_EQ(selected(c.filter), c.nodes);
    // Not an equality at the top: every row is tested on its own.
    EXPECT_EQ(selected(QStringLiteral("NOT (NOT (%1))").arg(QLatin1String(c.filter))), c.nodes);
    // Column fila is never negative, so the added condition is false on every row and only changes
    // how the filter is answered.
    EXPECT_EQ(selected(QStringLiteral("%1 OR fila < 0").arg(QLatin1String(c.filter))), c.nodes);
}

// NaN sorts last, so "f > 0" takes rows 1 and 3 besides 1.5. The constant 9223372036854775808 is
// one more than the largest 64-bit integer: it must equal nothing, where a wrapped value would
// match row 3, and it must still be greater than all the integers. Halves such as
// 9007199254740992.5 fall between rows 0 and 1, where a rounded constant would put row 1 on the
// wrong side.
INSTANTIATE_TEST_SUITE_P(
    FilterComparison, FilterComparison,
    ::testing::Values(
        FilterCase{"f = 'nan'", {1, 3}}, FilterCase{"f = 'NaN'", {1, 3}}, FilterCase{"f <> 'nan'", {0, 2, 5}},
        FilterCase{"f < 'nan'", {0, 2, 5}}, FilterCase{"f > 0", {0, 1, 3}}, FilterCase{"f = 1.5", {0}},
        FilterCase{"g = 9007199254740992", {0}}, FilterCase{"g = 9007199254740993", {1}},
        FilterCase{"g = 9007199254740993.0", {1}}, FilterCase{"g = '9007199254740993'", {1}},
        FilterCase{"g > 9007199254740992.5", {1, 2}}, FilterCase{"g < 9007199254740992.5", {0, 3, 5}},
        FilterCase{"g = 9223372036854775807", {2}}, FilterCase{"g = 9223372036854775808", {}},
        FilterCase{"g < 9223372036854775808", {0, 1, 2, 3, 5}}, FilterCase{"g = -9223372036854775808", {3}},
        FilterCase{"g > -9223372036854775809", {0, 1, 2, 3, 5}}, FilterCase{"g = 99999999999999999999999999", {}},
        FilterCase{"g < 99999999999999999999999999", {0, 1, 2, 3, 5}}, FilterCase{"g = 7.5", {}},
        FilterCase{"g >= -0.5", {0, 1, 2, 5}}, FilterCase{"g <= -0.5", {3}}));

class FilterDepth : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.setObjectName("cdsProfundo");
        DataPacket p;
        p.columns = {{"n", ftInteger, 0}};
        p.SetValues({{1, 2, 3}});
        p.rowCount = 3;
        ds.SetFiltered(true);
        ds.SetData(p);
    }

    TClientDataSet ds;
};

TEST_F(FilterDepth, IsBoundedAtAHundredLevels)
{
    // Exactly one hundred parentheses, the deepest nesting that is still accepted.
    const QString deepest = QString(u'(').repeated(100) + QStringLiteral("n = 2") + QString(u')').repeated(100);
    ds.SetFilter(deepest);
    EXPECT_EQ(column(ds, "n"), QList<int>({2}));
    // An odd number of negations amounts to a single one, so the rows other than 2 pass.
    ds.SetFilter(QStringLiteral("NOT ").repeated(99) + QStringLiteral("n = 2"));
    EXPECT_EQ(column(ds, "n"), QList<int>({1, 3}));
}

struct TooDeep {
    const char *name;
    QString filter;
};

// Prints the short name, as the filter texts run to tens of thousands of characters.
void PrintTo(const TooDeep &c, std::ostream *os)
{
    *os << c.name;
}

class FilterTooDeep : public FilterDepth, public ::testing::WithParamInterface<TooDeep> {};

TEST_P(FilterTooDeep, IsRefusedWithAClearErrorAndChangesNothing)
{
    // The filter in force is itself deeply nested and selects 1 and 3. Finding those rows after
    // the refusal shows that it still works and that the failed attempt did not use up any of its
    // depth.
    ds.SetFilter(QStringLiteral("NOT ").repeated(99) + QStringLiteral("n = 2"));
    EXPECT_RAISES(ds.SetFilter(GetParam().filter), EDatabaseError, "nests more than 100 levels deep");
    EXPECT_EQ(column(ds, "n"), QList<int>({1, 3}));
}

// The first two would exhaust the stack of an unbounded recursive parser. The parentheses are
// never closed, yet the depth must be what is reported. In the third, 51 pairs make 102 levels,
// which shows that parentheses and negations count towards one limit; either kind alone would stay
// under it.
INSTANTIATE_TEST_SUITE_P(
    FilterDepth, FilterTooDeep,
    ::testing::Values(TooDeep{"Parentheses", QString(u'(').repeated(20000) + QStringLiteral("n = 2")},
                      TooDeep{"Nots", QStringLiteral("NOT ").repeated(20000) + QStringLiteral("n = 2")},
                      TooDeep{"NotsInParentheses", QStringLiteral("(NOT ").repeated(51) + QStringLiteral("n = 2")}),
    [](const ::testing::TestParamInfo<TooDeep> &info) { return std::string(info.param.name); });

// Conditions joined by AND or OR do not nest, however many.
TEST_F(FilterDepth, LongChainsStayFlat)
{
    QStringList any;
    QStringList every;
    // In the OR list the even positions read "n = 3" and the odd ones name numbers from 101 up,
    // which no row has, so only 3 passes. The AND list excludes 100 to 100099, which rules out no
    // row.
    for (int i = 0; i < 100000; ++i) {
        any << QStringLiteral("n = %1").arg(i % 2 == 0 ? 3 : 100 + i);
        every << QStringLiteral("n <> %1").arg(100 + i);
    }
    ds.SetFilter(any.join(QStringLiteral(" OR ")));
    EXPECT_EQ(column(ds, "n"), QList<int>({3}));
    // All the exclusions hold for 1, 2 and 3, so the very last condition decides, and the result
    // is right only if the chain is evaluated to its end.
    ds.SetFilter(every.join(QStringLiteral(" AND ")) + QStringLiteral(" AND n = 1"));
    EXPECT_EQ(column(ds, "n"), QList<int>({1}));
}

}  // namespace
