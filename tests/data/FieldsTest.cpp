/*
 * Checks how dataset fields get their values: calculated fields through OnCalcFields, lookup
 * fields through a second dataset, and data fields straight from their columns. The Fields fixture
 * prepares an unopened dataset over the fake server and an open dataset of three companies, and
 * its handler logs the node of each row it computes. Tests clear that log at chosen points and
 * compare it with the rows they expect to be computed, which makes the caching of calculated
 * values visible. The last test needs no server: it loads a packet with many column types and
 * compares each typed read with the generic value.
 */
#include "DataTestSupport.h"

#include "data/DBValues.h"

namespace {

// qryGnferul-like: data fields, a calculated level name and a company name
// looked up in a dataset of companies.
class Fields : public ::testing::Test {
protected:
    FakeConnection conn;
    TClientDataSet ds;
    TClientDataSet companies;
    // Written by the handler on each call, so a node listed twice means its row was computed
    // twice.
    QList<int> computed;  // rmt_osgar of every row computed, in order

    void SetUp() override
    {
        attach(ds, conn, "qryGnferul");
        // Fields must be defined before Open. The lookup pairs cod_empr here with COD_EMPR in
        // companies and yields NOM_EMPR; the two key columns differ in integer type, ftSmallint
        // against ftInteger.
        ds.DefineFields({
            {.name = "cod_empr", .type = ftSmallint},
            {.name = "rmt_osgar", .type = ftInteger},
            {.name = "num_nive", .type = ftSmallint},
            {.name = "nom_nive", .type = ftString, .size = 40},
            {.name = "DtfNmbNivel", .type = ftString, .size = 40, .kind = fkCalculated, .displayLabel = "Nombre Nivel"},
            {.name = "dtfNmbEmpresa",
             .type = ftString,
             .size = 500,
             .kind = fkLookup,
             .displayLabel = "Nombre Empresa",
             .lookupDataSet = &companies,
             .keyFields = "cod_empr",
             .lookupKeyFields = "COD_EMPR",
             .lookupResultField = "NOM_EMPR"},
        });
        // Reads only fields of the row being computed. If the dataset offered the cursor's row
        // instead, every row of a grid would show the current node's text.
        ds.OnCalcFields = [this](TDataSet *d) {
            const int node = d->FieldByName("rmt_osgar")->AsInteger();
            computed << node;
            d->FieldByName("DtfNmbNivel")
                ->SetAsString(d->FieldByName("nom_nive")->AsString() + "/" + d->FieldByName("num_nive")->AsString());
        };
        companies.setObjectName("CdsGnEmpre");
        DataPacket p;
        p.columns = {{"COD_EMPR", ftInteger, 0}, {"NOM_EMPR", ftString, 60}};
        // One inner list per column: company 1 is Andes S.A., 2 is Bosque Ltda. and 3 is Cumbre.
        // No company 0 exists, which the lookup test relies on.
        p.SetValues({{1, 2, 3}, {"Andes S.A.", "Bosque Ltda.", "Cumbre"}});
        p.rowCount = 3;
        companies.SetData(p);
    }
};

TEST_F(Fields, CalculatedFieldsAreComputedOncePerRowReadNotPerPaint)
{
    ds.Open();
    EXPECT_EQ(computed, QList<int>({10}));  // the current row
    EXPECT_EQ(ds.FieldByName("DtfNmbNivel")->AsString(), "Norte/1");

    // A grid reads every row, twice: each row is computed once, by its own values.
    const TField *name = ds.FieldByName("dtfnmbnivel");
    // Two passes over eight rows give sixteen texts: positions 0 to 7 come from the first pass and
    // 8 to 15 from the second. Node 60 has a null name, so its text is just "/3".
    QStringList shown;
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < ds.RowCount(); ++r)
            shown << ds.RowText(r, name);
    EXPECT_EQ(shown.mid(0, 4), QStringList({"Norte/1", "Sur/1", "O'Brien/2", "/3"}));
    EXPECT_EQ(shown.mid(0, 8), shown.mid(8, 8));
    // Node 10 appears once although it was read by Open and by both passes: its value from Open is
    // still in use.
    EXPECT_EQ(computed, QList<int>({10, 11, 57, 60, 61, 70, 71, 72}));
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 10);  // the cursor did not move

    // Moving to a row reads it again.
    computed.clear();
    ds.Next();
    EXPECT_EQ(computed, QList<int>({11}));
    // A filter change forgets what was computed.
    ds.SetFiltered(true);
    ds.SetFilter("num_nive = 1");
    // Cleared after the filter is set, because putting the cursor on the first passing row has
    // already computed node 10.
    computed.clear();
    for (int r = 0; r < ds.RowCount(); ++r)
        ds.RowValue(r, name);
    EXPECT_EQ(computed, QList<int>({11, 70}));  // row 0 (node 10) was computed by the move to it
}

TEST_F(Fields, AChangedRowIsComputedAgainAndOnlyIt)
{
    ds.Open();
    const TField *name = ds.FieldByName("DtfNmbNivel");
    for (int r = 0; r < ds.RowCount(); ++r)
        ds.RowValue(r, name);
    // Node 57 is the third row, which is why its text is read below as row 2.
    ds.Locate("rmt_osgar", 57);
    computed.clear();
    ds.Edit();
    ds.FieldByName("nom_nive")->SetAsString("Nuevo");
    EXPECT_EQ(ds.FieldByName("DtfNmbNivel")->AsString(), "Nuevo/2");
    ds.Post();
    EXPECT_EQ(ds.RowText(2, name), "Nuevo/2");
    // The number of computations during the edit is left open; what is fixed is that reading all
    // the rows after Post adds none, neither for the changed row nor for the others.
    const int afterPost = int(computed.size());
    for (int r = 0; r < ds.RowCount(); ++r)
        ds.RowValue(r, name);
    EXPECT_EQ(computed.size(), afterPost);
}

TEST_F(Fields, TheHandlerMayNotChangeDataFields)
{
    // Replaces the fixture's handler before Open, since Open computes the current row and so is
    // the call that raises.
    ds.OnCalcFields = [](TDataSet *d) { d->FieldByName("nom_nive")->SetAsString("x"); };
    EXPECT_RAISES(ds.Open(), EDatabaseError, "qryGnferul", "nom_nive");
}

TEST_F(Fields, LookupFieldsReadTheLookupDatasetWithoutMovingIt)
{
    ds.Open();
    // Parks the lookup dataset on company 3, so that a lookup that moved its cursor would show in
    // the check after the loop.
    companies.Last();
    const TField *company = ds.FieldByName("dtfNmbEmpresa");
    QStringList names;
    for (int r = 0; r < ds.RowCount(); ++r)
        names << ds.RowText(r, company);
    // The empty text belongs to node 71, whose company is 0 and has no match.
    EXPECT_EQ(names, QStringList({"Andes S.A.", "Andes S.A.", "Andes S.A.", "Andes S.A.", "Andes S.A.", "Bosque Ltda.",
                                  "", "Bosque Ltda."}));
    EXPECT_EQ(companies.FieldByName("COD_EMPR")->AsInteger(), 3);

    // Only the rows that pass the lookup dataset's filter count.
    companies.SetFilter("COD_EMPR <> 2");
    companies.SetFiltered(true);
    ds.Locate("rmt_osgar", 70);
    EXPECT_TRUE(ds.FieldByName("dtfNmbEmpresa")->IsNull());
    ds.First();
    EXPECT_EQ(ds.FieldByName("dtfNmbEmpresa")->AsString(), "Andes S.A.");

    // A closed lookup dataset gives null; one set later is used at once.
    companies.Close();
    EXPECT_TRUE(ds.FieldByName("dtfNmbEmpresa")->IsNull());
    TClientDataSet other;
    DataPacket p;
    p.columns = {{"COD_EMPR", ftSmallint, 0}, {"NOM_EMPR", ftString, 60}};
    p.SetValues({{1}, {"Otra"}});
    p.rowCount = 1;
    other.SetData(p);
    // The main dataset is neither reopened nor moved between here and the next read, so a cached
    // name or a remembered lookup dataset would show up as a null.
    ds.FieldByName("dtfNmbEmpresa")->SetLookupDataSet(&other);
    EXPECT_EQ(ds.FieldByName("dtfNmbEmpresa")->AsString(), "Otra");
    // The dataset is in edit state before the write, so the refusal cannot be put down to a
    // missing Edit.
    ds.Edit();
    EXPECT_RAISES(ds.FieldByName("dtfNmbEmpresa")->SetAsString("x"), EDatabaseError, "dtfNmbEmpresa");
}

TEST_F(Fields, DeclaredPropertiesAreKept)
{
    const TField *f = ds.FieldByName("DtfNmbNivel");
    EXPECT_EQ(f->FieldKind(), fkCalculated);
    EXPECT_EQ(f->DisplayLabel(), "Nombre Nivel");
    EXPECT_EQ(f->Size(), 40);
    // Without a declared label the field name serves as the label, and without declared flags a
    // field takes part in updates and in the where clause but is not a key.
    EXPECT_EQ(ds.FieldByName("cod_empr")->DisplayLabel(), "cod_empr");
    EXPECT_EQ(ds.FieldByName("cod_empr")->ProviderFlags(), pfInUpdate | pfInWhere);
    EXPECT_EQ(ds.FieldByName("dtfNmbEmpresa")->LookupDataSet(), &companies);
    // Index counts from zero in order of declaration, calculated and lookup fields included, so
    // the sixth field has 5.
    EXPECT_EQ(ds.FieldByName("dtfNmbEmpresa")->Index(), 5);
}

// A field of a row reads its column directly where it can; what it reads is
// what its value gives, of every type, null or not, on a row, in the edit
// buffer and with no row. Names are found in any case, also outside ASCII.
TEST(FieldReads, GiveWhatTheValueGives)
{
    TClientDataSet ds;
    ds.setObjectName("cdsTipos");
    DataPacket p;
    p.columns = {{"s", ftSmallint, 0}, {"i", ftInteger, 0},   {"g", ftLargeint, 0}, {"b", ftBoolean, 0},
                 {"t", ftString, 10},  {"c", ftFixedChar, 2}, {"f", ftFloat, 0},    {"d", ftDateTime, 0},
                 {"y", ftBlob, 0},     {"Año", ftInteger, 0}};
    const QVariant null;
    // Each line is one column over three rows, mixing extremes, nulls and empty or zero values.
    // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit an
    // int literal. The 64-bit column goes past 32 bits in both directions, so a narrowed read
    // would differ.
    p.SetValues({{-7, null, 0},
                 {2147483647, -2147483647 - 1, null},
                 {qlonglong(1) << 40, null, -(qlonglong(1) << 62)},
                 {true, false, null},
                 {"uno", null, QString()},
                 {"A1", "B2", null},
                 {1.5, null, -0.25},
                 {QDateTime(QDate(2024, 3, 2), QTime(8, 30)), QDateTime(QDate(2024, 3, 2), QTime()), null},
                 {QByteArray("xy"), null, QByteArray()},
                 {2024, null, 0}});
    p.rowCount = 3;
    ds.SetData(p);
    // Called once for each state of the dataset. The generic Value is the reference for the null
    // test, the display text and the integer read.
    const auto expectReadsOfValues = [&] {
        for (const TField *f : ds.Fields()) {
            SCOPED_TRACE(f->FieldName().toStdString());
            const QVariant v = f->Value();
            EXPECT_EQ(f->IsNull(), v.isNull());
            EXPECT_EQ(f->DisplayText(), f->FormatValue(v));
            QString text = QStringLiteral("shared");
            // Makes text share its buffer with a second string. The overload that writes into text
            // must detach first; writing in place into the shared buffer would change other as
            // well.
            const QString other = text;
            f->DisplayText(text);
            EXPECT_EQ(text, f->FormatValue(v));
            EXPECT_EQ(other, "shared");
            // Limited to types stored as integers, other than boolean; a null must read as 0.
            if (f->DataType() != ftBoolean && dbvalues::StorageOf(f->DataType()) == dbvalues::Storage::Int) {
                EXPECT_EQ(f->AsLargeInt(), v.isNull() ? 0 : v.toLongLong());
            }
        }
    };
    for (ds.First(); !ds.Eof(); ds.Next())
        expectReadsOfValues();
    ds.First();
    ds.Edit();
    // Turns a value of the first row into null and changes another, so the reads must come from
    // the edit buffer and not from the stored columns, which still hold 2147483647 and "uno".
    ds.FieldByName("i")->Clear();
    ds.FieldByName("t")->SetAsString("dos");
    expectReadsOfValues();
    ds.Cancel();
    ds.SetFiltered(true);
    // The column s holds -7, null and 0, so no row passes and the fields are read with no current
    // row.
    ds.SetFilter("s > 100");
    expectReadsOfValues();
    EXPECT_EQ(ds.FieldByName("AÑO"), ds.Fields()[9]);
    EXPECT_EQ(ds.FieldByName("I"), ds.Fields()[1]);
    // Brackets quote names in filter text only; FindField takes them as part of the name and
    // answers a miss with nullptr.
    EXPECT_EQ(ds.FindField("[i]"), nullptr);
}

}
