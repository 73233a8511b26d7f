/*
 * Checks that a dataset with a provider sends an insert, edit or delete to the server before Post
 * or Delete returns, and that a change the server refuses is undone locally. The fixture opens a
 * dataset on a fake server table, goes to the row of node 57 and then empties the scroll log, so
 * its tests start from a known row. They compare the recorded request, the rows of the server
 * table, and the dataset's state, counts and cursor. The last case covers a dataset that was
 * filled by hand and has no provider.
 */
#include "DataTestSupport.h"

namespace {

// qryGnferul-like: the key (cod_empr, rmt_osgar), a required tree code.
class Updates : public ::testing::Test {
protected:
    FakeConnection conn;
    TClientDataSet ds;
    int newRecords = 0;
    // Collects rmt_osgar of each row the cursor lands on. A new, empty row is logged as 0.
    QList<int> scrolledTo;

    FakeTable &table() { return conn.server.tables["DtsPNodos"]; }

    void SetUp() override
    {
        attach(ds, conn, "qryGnferul");
        const TProviderFlags key = pfInUpdate | pfInWhere | pfInKey;
        // The order here is the order of `fields` in an update request: 0 is cod_empr, 1 is
        // rmt_osgar, 2 is num_nive and 4 is nom_nive. The tests use these indexes, so a field put
        // in between would break them.
        ds.DefineFields({
            {.name = "cod_empr", .type = ftSmallint, .providerFlags = key},
            {.name = "rmt_osgar", .type = ftInteger, .providerFlags = key},
            {.name = "num_nive", .type = ftSmallint, .required = true},
            {.name = "rmt_ante", .type = ftInteger},
            {.name = "nom_nive", .type = ftString, .size = 40},
        });
        ds.OnNewRecord = [this](TDataSet *) { ++newRecords; };
        ds.AfterScroll = [this](TDataSet *d) { scrolledTo << d->FieldByName("rmt_osgar")->AsInteger(); };
        ds.Open();
        ds.Locate("rmt_osgar", 57);
        // Drops what opening and locating logged, so that a test sees its own moves alone.
        scrolledTo.clear();
    }

    // Gives a value to each field but nom_nive, which therefore goes to the server as null.
    void fill(int company, int node)
    {
        ds.FieldByName("cod_empr")->SetAsInteger(company);
        ds.FieldByName("rmt_osgar")->SetAsInteger(node);
        ds.FieldByName("num_nive")->SetAsInteger(1);
        ds.FieldByName("rmt_ante")->SetAsInteger(0);
    }

    QList<int> serverNodes()
    {
        QList<int> out;
        // Index 1 is a column of the server's table, which has its own layout: nom_nive is column
        // 5 there, but field 4 in the dataset.
        for (const QVariantList &row : table().rows)
            out << row[1].toInt();
        return out;
    }
};

TEST_F(Updates, APostedRowReachesTheServerBeforePostReturns)
{
    ds.Append();
    EXPECT_EQ(newRecords, 1);
    EXPECT_EQ(ds.State(), dsInsert);
    // Eight rows were fetched. The new one already counts as a row before it is posted, at index
    // 8.
    EXPECT_EQ(ds.RowCount(), 9);
    EXPECT_EQ(ds.CurrentRow(), 8);
    EXPECT_EQ(scrolledTo, QList<int>({0}));  // onto the new, empty row
    fill(1, 90);
    ds.Post();

    ASSERT_EQ(conn.server.updates.size(), 1u);
    const UpdateRequest &r = conn.server.updates[0];
    EXPECT_EQ(r.provider, "DtsPNodos");
    EXPECT_EQ(r.kind, UpdateKind::Insert);
    ASSERT_EQ(r.fields.size(), 5);
    EXPECT_EQ(r.fields[1].name, "rmt_osgar");
    EXPECT_EQ(r.fields[1].newValue, QVariant(90));
    EXPECT_TRUE(r.fields[0].inKey && r.fields[1].inKey);
    EXPECT_FALSE(r.fields[2].inKey);
    EXPECT_TRUE(r.fields[4].newValue.isNull());
    EXPECT_TRUE(serverNodes().contains(90));

    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 9);
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 90);
    EXPECT_TRUE(ds.Locate("rmt_osgar", 90));
}

TEST_F(Updates, AnEditSendsOldAndNewValues)
{
    ds.Edit();
    ds.FieldByName("nom_nive")->SetAsString("Nuevo");
    ds.Post();
    const UpdateRequest &r = conn.server.updates.at(0);
    EXPECT_EQ(r.kind, UpdateKind::Modify);
    // The request also carries the fields that did not change, and the old key is what finds the
    // row on the server.
    EXPECT_EQ(r.fields[1].oldValue, QVariant(57));
    EXPECT_EQ(r.fields[4].oldValue, QVariant("O'Brien"));
    EXPECT_EQ(r.fields[4].newValue, QVariant("Nuevo"));
    EXPECT_EQ(table().rows[2][5], QVariant("Nuevo"));
    EXPECT_EQ(ds.FieldByName("nom_nive")->AsString(), "Nuevo");
}

TEST_F(Updates, ADeleteReachesTheServerAndTheCursorGoesToTheNextRow)
{
    ds.Delete();
    const UpdateRequest &r = conn.server.updates.at(0);
    EXPECT_EQ(r.kind, UpdateKind::Delete);
    EXPECT_EQ(r.fields[0].oldValue, QVariant(1));
    EXPECT_EQ(r.fields[1].oldValue, QVariant(57));
    EXPECT_FALSE(serverNodes().contains(57));
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_FALSE(ds.Locate("rmt_osgar", 57));
    // 60 is the node of the row after 57.
    EXPECT_EQ(scrolledTo, QList<int>({60}));

    // Deleting the last row leaves no next row, so the cursor falls back to the new last one, node
    // 71, and Eof holds.
    ds.Last();
    ds.Delete();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 71);
}

TEST_F(Updates, ARefusedInsertIsCancelled)
{
    // The hook runs in place of a server's check: what it throws is the refusal, and the table
    // stays unchanged.
    conn.server.refuse = [](const UpdateRequest &) {
        throw EDatabaseError("insert or update on table \"gn_osgar\" violates foreign key constraint");
    };
    ds.Append();
    fill(1, 90);
    // Append logged a 0 for the empty row. Clearing here leaves just the move that the failed Post
    // makes.
    scrolledTo.clear();
    EXPECT_RAISES(ds.Post(), EDatabaseError, "violates foreign key constraint");
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(ds.RowCount(), 8);
    EXPECT_FALSE(ds.Locate("rmt_osgar", 90));
    EXPECT_EQ(scrolledTo, QList<int>({57}));  // back on the row Append left
    EXPECT_FALSE(serverNodes().contains(90));
}

TEST_F(Updates, AnInsertWithAnExistingKeyIsRefusedByTheServer)
{
    ds.Append();
    // The row of company 1 and node 57 is on the server already, so the pair breaks the key
    // although the other values are fine.
    fill(1, 57);
    EXPECT_RAISES(ds.Post(), EDatabaseError, "duplicate key");
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 57);
    EXPECT_EQ(ds.FieldByName("nom_nive")->AsString(), "O'Brien");
    EXPECT_EQ(table().rows.size(), 8);
}

TEST_F(Updates, ARefusedEditGetsItsOldValuesBack)
{
    conn.server.refuse = [](const UpdateRequest &) { throw EDatabaseError("refused"); };
    ds.Edit();
    ds.FieldByName("nom_nive")->SetAsString("Nuevo");
    EXPECT_RAISES(ds.Post(), EDatabaseError, "refused");
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName("nom_nive")->AsString(), "O'Brien");
    // Reads the stored row by its index, 2 for node 57, so that the rollback is checked in the row
    // itself as well as through the field.
    EXPECT_EQ(ds.RowValue(2, ds.FieldByName("nom_nive")), QVariant("O'Brien"));
}

TEST_F(Updates, ARefusedDeleteKeepsTheRow)
{
    // This is no database error, yet the caller must get an EDatabaseError that keeps the message.
    conn.server.refuse = [](const UpdateRequest &) { throw std::runtime_error("connection reset"); };
    EXPECT_RAISES(ds.Delete(), EDatabaseError, "connection reset");
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 57);
    // The cursor moves on only after the server has accepted the delete, so a refusal logs no
    // scroll.
    EXPECT_TRUE(scrolledTo.isEmpty());
}

TEST_F(Updates, ALostConnectionRefusesLikeTheServer)
{
    // The connection goes down after the rows were fetched. Post fails before a request is
    // recorded, and the insert is cancelled as after a refusal.
    conn.connected = false;
    ds.Append();
    fill(1, 90);
    EXPECT_RAISES(ds.Post(), EConnectionError, "qryGnferul", "not connected");
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_TRUE(conn.server.updates.empty());
}

TEST_F(Updates, ARequiredFieldWithoutValueKeepsTheInsert)
{
    ds.Append();
    ds.FieldByName("cod_empr")->SetAsInteger(1);
    // The check for required fields comes before the request. Unlike a server refusal it leaves
    // the dataset in dsInsert, so the missing value can still be filled in.
    EXPECT_RAISES(ds.Post(), EDatabaseError, "qryGnferul", "'num_nive' must have a value");
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_TRUE(conn.server.updates.empty());
    ds.Cancel();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 57);
}

TEST_F(Updates, WithoutKeyFieldsTheWhereFieldsIdentifyTheRow)
{
    TClientDataSet plain;
    attach(plain, conn, "qryMasNivel");
    // No field is marked pfInKey. The first two keep the default flags and nom_nive can only be
    // updated, so the first two are sent as the key. Without this the delete could not tell which
    // row it means.
    plain.DefineFields({{.name = "cod_empr", .type = ftSmallint},
                        {.name = "rmt_osgar", .type = ftInteger},
                        {.name = "nom_nive", .type = ftString, .providerFlags = pfInUpdate}});
    plain.Open();
    plain.Delete();
    const UpdateRequest &r = conn.server.updates.at(0);
    EXPECT_TRUE(r.fields[0].inKey);
    EXPECT_TRUE(r.fields[1].inKey);
    EXPECT_FALSE(r.fields[2].inKey);
    EXPECT_FALSE(serverNodes().contains(10));
}

TEST_F(Updates, MovingPostsAModifiedRowAndCancelsAnUntouchedOne)
{
    ds.Append();
    // Nothing was entered in the appended row, so leaving it drops it without a request. The
    // second append has values, so the same move posts it.
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_TRUE(conn.server.updates.empty());
    ds.Append();
    fill(2, 91);
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 9);
    EXPECT_EQ(conn.server.updates.size(), 1u);
}

TEST(LocalData, ChangesOfADatasetWithoutProviderStayInIt)
{
    TClientDataSet ds;
    DataPacket p;
    p.columns = {{"COD_EMPR", ftSmallint, 0}};
    // SetValues takes one list for each column, so this is one column with the two rows 1 and 2.
    p.SetValues({{1, 2}});
    p.rowCount = 2;
    ds.SetData(p);
    ds.Append();
    ds.Fields()[0]->SetAsInteger(3);
    ds.Post();
    ds.First();
    ds.Delete();
    // Appending 3 and deleting the first row, 1, leaves 2 and 3.
    EXPECT_EQ(column(ds, "cod_empr"), QList<int>({2, 3}));
    // Closing gives up the local rows. With no provider to fetch them again, Open has to raise.
    ds.Close();
    EXPECT_RAISES(ds.Open(), EDatabaseError, "Missing data provider");
}

}
