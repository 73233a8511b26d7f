/*
 * Exercises the dataset's cursor against a fake connection: moves and their events, searches,
 * operations in the wrong state, field conversion and the signals sent to controls. The fixture
 * attaches the dataset and records the rmt_osgar of each row that AfterScroll reports, and the
 * tests compare that trail with the moves they made. Opening reads the fake's DtsPNodos table, so
 * a test that changes the table has to open the dataset afterwards to see it.
 */
#include "DataTestSupport.h"

#include <QSignalSpy>

namespace {

class Cursor : public ::testing::Test {
protected:
    // The connection is declared before the dataset, so it is destroyed after it.
    FakeConnection conn;
    TClientDataSet ds;
    int scrolls = 0;
    QList<int> scrolledTo;
    void SetUp() override
    {
        attach(ds, conn, "qryGrafica");
        ds.AfterScroll = [this](TDataSet *sender) {
            EXPECT_EQ(sender, &ds);
            ++scrolls;
            scrolledTo << sender->FieldByName("rmt_osgar")->AsInteger();
        };
    }
    // Only the rows go; the columns stay, so the fields can still be found in an empty dataset.
    void emptyAnswer() { conn.server.tables["DtsPNodos"].rows.clear(); }
};

TEST_F(Cursor, AfterScrollFollowsEveryMoveToARowFromTheFirstAfterOpening)
{
    ds.Open();
    EXPECT_EQ(scrolledTo, QList<int>({10}));
    ds.Next();
    ds.Next();
    ds.Prior();
    EXPECT_EQ(scrolledTo, QList<int>({10, 11, 57, 11}));
    ds.Last();
    ds.Next();  // cannot move: no event
    EXPECT_TRUE(ds.Eof());
    ds.First();
    ds.First();  // onto the same row: an event all the same
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    // After the first four events, Last adds 72 and each First adds 10; the Next at the end and
    // the Prior at the start add nothing.
    EXPECT_EQ(scrolledTo, QList<int>({10, 11, 57, 11, 72, 10, 10}));
    // Record numbers count from 1, so 3 is the row of 57.
    ds.SetRecNo(3);
    EXPECT_EQ(scrolledTo.last(), 57);
}

TEST_F(Cursor, NoAfterScrollWhenTheDatasetOpensWithoutRows)
{
    emptyAnswer();
    ds.Open();
    EXPECT_EQ(scrolls, 0);
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    // Moving in an open dataset without rows does nothing; it neither raises nor fires the event.
    ds.First();
    ds.Last();
    ds.Next();
    EXPECT_EQ(scrolls, 0);
    // An empty row reads as null: 0 and the empty text.
    EXPECT_EQ(ds.FieldByName("cod_empr")->AsInteger(), 0);
    EXPECT_EQ(ds.FieldByName("ide_arbo")->AsString(), QString());
    EXPECT_TRUE(ds.FieldByName("rmt_ante")->IsNull());
}

TEST_F(Cursor, ADetachedHandlerIsNotCalledAndCanBeAttachedAgain)
{
    auto handler = ds.AfterScroll;
    ds.AfterScroll = nullptr;
    ds.Open();
    ds.Next();
    ds.Close();
    ds.Open();
    EXPECT_EQ(scrolls, 0);
    ds.AfterScroll = handler;
    // Reopening put the cursor back on the first row, 10, so the first move that is heard lands on
    // 11.
    ds.Next();
    EXPECT_EQ(scrolledTo, QList<int>({11}));
}

TEST_F(Cursor, AHandlerMayDetachItselfWhileItRuns)
{
    ds.AfterScroll = [this](TDataSet *sender) {
        ++scrolls;
        // From here on the handler uses only its parameter and nothing it captured, as the
        // function that holds the captures has just been replaced.
        sender->AfterScroll = nullptr;
        EXPECT_EQ(sender->FieldByName("rmt_osgar")->AsInteger(), 10);
    };
    ds.Open();
    ds.Next();
    EXPECT_EQ(scrolls, 1);
}

TEST_F(Cursor, LocateMovesToTheFirstMatchOrStays)
{
    ds.Open();
    // This empties the trail but not the counter, which is why scrolls later reads 4 for three
    // matches.
    scrolledTo.clear();
    EXPECT_TRUE(ds.Locate("rmt_ante", 57));
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 60);
    EXPECT_TRUE(ds.Locate("RMT_OSGAR", QString("72")));  // converted to the field's type
    EXPECT_EQ(ds.RecNo(), 8);
    EXPECT_TRUE(ds.Locate("rmt_osgar", 72));  // the row it stands on: an event all the same
    EXPECT_EQ(scrolledTo, QList<int>({60, 72, 72}));

    // A failed search neither moves nor fires the event. "abc" cannot become an integer, and that
    // counts as no match, not as an error.
    EXPECT_FALSE(ds.Locate("rmt_osgar", 0));
    EXPECT_FALSE(ds.Locate("rmt_osgar", "abc"));
    EXPECT_FALSE(ds.Locate("nom_nive", "NORTE"));  // exact, case included
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 72);
    EXPECT_EQ(scrolls, 4);  // the three above and the opening

    EXPECT_TRUE(ds.Locate("nom_nive", QVariant()));  // null matches null
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 60);
    // Several fields are joined by semicolons and take a list with one value for each; a lone
    // value raises, as tested below.
    EXPECT_TRUE(ds.Locate("cod_empr;rmt_ante", QVariantList{2, 0}));
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 70);
    // A row with 57 in rmt_ante exists, as found above, but not in company 2: all the fields must
    // match in the same row.
    EXPECT_FALSE(ds.Locate("cod_empr;rmt_ante", QVariantList{2, 57}));
    EXPECT_RAISES(ds.Locate("cod_empr;rmt_ante", 2), EDatabaseError, "qryGrafica");
    EXPECT_RAISES(ds.Locate("nada", 2), EDatabaseError, "qryGrafica", "'nada'");
}

TEST_F(Cursor, LookupReadsARowWithoutMoving)
{
    ds.Open();
    ds.Next();
    EXPECT_EQ(ds.Lookup("rmt_osgar", 57, "nom_nive"), QVariant("O'Brien"));
    EXPECT_TRUE(ds.Lookup("rmt_osgar", 99, "nom_nive").isNull());
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->AsInteger(), 11);
    // The two events are the opening and Next; Lookup adds none, whether it finds a row or not.
    EXPECT_EQ(scrolls, 2);
}

TEST_F(Cursor, OperationsInTheWrongStateRaiseNamingTheDataset)
{
    EXPECT_RAISES(ds.Next(), EDatabaseError, "qryGrafica: Dataset not open");
    EXPECT_RAISES(ds.Append(), EDatabaseError, "qryGrafica: Dataset not open");
    EXPECT_RAISES(ds.Locate("rmt_osgar", 1), EDatabaseError, "qryGrafica: Dataset not open");
    ds.Open();
    EXPECT_RAISES(ds.Post(), EDatabaseError, "qryGrafica: Dataset not in edit or insert mode");
    EXPECT_RAISES(ds.FieldByName("rmt_osgar")->SetAsInteger(1), EDatabaseError, "not in edit or insert mode");
    EXPECT_RAISES(ds.FieldByName("nada"), EDatabaseError, "qryGrafica", "Field 'nada' not found");
    // FindField answers null for an unknown name where FieldByName raises.
    EXPECT_EQ(ds.FindField("nada"), nullptr);
    // Field names are found whatever their case. There are eight fields, so 7 is the last index
    // and 8 raises.
    EXPECT_EQ(ds.FieldByName("NOM_NIVE"), ds.Fields()[5]);
    EXPECT_THROW(ds.Fields()[8], EListError);
    emptyAnswer();
    ds.Close();
    ds.Open();
    EXPECT_RAISES(ds.Edit(), EDatabaseError, "qryGrafica", "empty");
    EXPECT_RAISES(ds.Delete(), EDatabaseError, "qryGrafica", "empty");
}

TEST_F(Cursor, OpeningWithoutAPersistentFieldsColumnRaisesNamingBoth)
{
    ds.DefineFields({{.name = "cod_empr", .type = ftSmallint}, {.name = "can_nive", .type = ftSmallint}});
    EXPECT_RAISES(ds.Open(), EDatabaseError, "qryGrafica", "'can_nive'");
    EXPECT_FALSE(ds.Active());
    // Names are compared without case, also against the fields defined earlier: cod_empr is
    // already there.
    EXPECT_RAISES(ds.DefineFields({{.name = "COD_EMPR"}}), EDatabaseError, "Duplicate", "COD_EMPR");
}

TEST_F(Cursor, ValuesTakeTheTypeOfTheirPersistentField)
{
    // Some of these types differ on purpose from what the answer holds, so that reading a value
    // shows the conversion.
    ds.DefineFields({
        {.name = "cod_empr", .type = ftSmallint},
        {.name = "rmt_osgar", .type = ftInteger},
        {.name = "nom_nive", .type = ftString, .size = 3},
        {.name = "act_hora", .type = ftDateTime},
        {.name = "num_nive", .type = ftString},
    });
    EXPECT_TRUE(ds.FieldByName("rmt_osgar")->IsNull());  // a closed dataset reads as null
    ds.Open();
    TField *empr = ds.FieldByName("cod_empr");
    TField *osgar = ds.FieldByName("rmt_osgar");
    ds.Locate("rmt_osgar", 61);  // answered as the text "61"
    EXPECT_EQ(osgar->Value(), QVariant(61));
    ds.Locate("rmt_osgar", 71);  // company answered as 0.0
    EXPECT_EQ(empr->Value(), QVariant(0));
    // A zero is a value, not a null, even when it arrives as 0.0.
    EXPECT_FALSE(empr->IsNull());
    ds.Locate("rmt_osgar", 57);
    EXPECT_EQ(ds.FieldByName("act_hora")->AsDateTime(), QDateTime(QDate(2024, 3, 2), QTime(8, 30)));
    EXPECT_EQ(ds.FieldByName("num_nive")->Value(), QVariant("2"));
    EXPECT_EQ(ds.FieldByName("num_nive")->AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName("nom_nive")->AsString(), "O'Brien");  // the answer is kept whole
    // Size 3 limits what is assigned, not what is answered: "O'Brien" reads whole above, while
    // "Oriente" becomes "Ori".
    ds.Edit();
    ds.FieldByName("nom_nive")->SetAsString("Oriente");  // an assigned text is cut to the size
    EXPECT_EQ(ds.FieldByName("nom_nive")->AsString(), "Ori");
    EXPECT_THROW(osgar->SetAsString("x1"), EConvertError);
    // Leaves edit mode and drops "Ori" before the search that follows.
    ds.Cancel();
    ds.Locate("rmt_osgar", 60);
    // This row's name and time are null; they read as an empty text and an invalid date.
    EXPECT_EQ(ds.FieldByName("nom_nive")->AsString(), QString());
    EXPECT_EQ(ds.FieldByName("act_hora")->AsDateTime(), QDateTime());

    // A column of texts converts for its integer field, each text once.
    conn.server.tables["DtsPNodos"].columns[1].type = ftString;
    // Row 0 and column 1 are the rmt_osgar of the first row. The persistent integer field is still
    // defined, so the reopening has to convert "diez" and fails.
    conn.server.tables["DtsPNodos"].rows[0][1] = "diez";
    ds.Close();
    EXPECT_RAISES(ds.Open(), EDatabaseError, "qryGrafica", "rmt_osgar", "diez");
}

TEST_F(Cursor, WithoutPersistentFieldsEveryColumnIsAField)
{
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 8);
    EXPECT_EQ(ds.Fields()[0]->FieldName(), "cod_empr");
    EXPECT_EQ(ds.Fields()[0]->DataType(), ftSmallint);
    EXPECT_EQ(ds.Fields()[6]->Size(), 2);
    ds.Close();
    // Fields made by the opening go away with Close, unlike those set by DefineFields, so a
    // pointer to one must not be kept past it.
    EXPECT_EQ(ds.FieldCount(), 0);

    // A column without a type takes one from its values.
    ds.AfterScroll = nullptr;
    // The fixture's handler had to be taken off first: it reads rmt_osgar, which this one-column
    // table does not have.
    conn.server.tables["DtsPNodos"] = FakeTable{{{"MAXIMO", ftUnknown, 0}}, {{41}}};
    ds.Open();
    EXPECT_EQ(ds.FieldByName("maximo")->DataType(), ftInteger);
    EXPECT_EQ(ds.Fields()[0]->AsInteger() + 1, 42);
}

TEST_F(Cursor, ControlsAreToldOfEveryChange)
{
    // The spies must be in place before Open, since the opening's own signals are counted.
    QSignalSpy active(&ds, &TDataSet::activeChanged);
    QSignalSpy rows(&ds, &TDataSet::rowsChanged);
    QSignalSpy scrolled(&ds, &TDataSet::scrolled);
    QSignalSpy state(&ds, &TDataSet::stateChanged);
    // -2 is neither a row nor the -1 seen after closing, so it would show that the signal never
    // came.
    int rowAtScroll = -2;
    QObject::connect(&ds, &TDataSet::scrolled, [&] { rowAtScroll = ds.CurrentRow(); });
    ds.Open();
    EXPECT_EQ(active.count(), 1);
    EXPECT_TRUE(active.at(0).at(0).toBool());
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(rowAtScroll, 0);
    ds.Next();
    EXPECT_EQ(rowAtScroll, 1);

    // While controls are disabled, the move and both filter changes send no rowsChanged; enabling
    // them again sends a single one for all, taking the count from 1 to 2.
    ds.DisableControls();
    ds.Last();
    ds.SetFiltered(true);
    ds.SetFilter("num_nive = 3");
    EXPECT_EQ(rows.count(), 1);
    ds.EnableControls();
    EXPECT_EQ(rows.count(), 2);
    // Rows are counted within the filtered set, so the cursor now stands on its first row.
    EXPECT_EQ(rowAtScroll, 0);

    QSignalSpy row(&ds, &TDataSet::rowChanged);
    ds.Edit();
    ds.FieldByName("nom_nive")->SetAsString("Nuevo");
    // An assertion and not an expectation, because the next line reads the first signal and there
    // must be one.
    ASSERT_EQ(row.count(), 1);
    EXPECT_EQ(row.at(0).at(0).toInt(), 0);
    EXPECT_EQ(ds.RowValue(0, ds.FieldByName("nom_nive")), QVariant("Nuevo"));
    ds.Cancel();
    // The name was null before the edit, and Cancel brings that null back.
    EXPECT_EQ(ds.RowValue(0, ds.FieldByName("nom_nive")), QVariant());
    ds.Close();
    EXPECT_FALSE(active.last().at(0).toBool());
    EXPECT_EQ(rowAtScroll, -1);
    // Opening, editing, cancelling and closing each change the state; the test leaves room for
    // more signals than these four.
    EXPECT_GE(state.count(), 4);
}

}
