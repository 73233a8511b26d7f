/*
 * Checks that controls bound to a dataset stay in step with it in both directions. The fixtures
 * share one dataset held in memory, a data source on it and a form; a lookup combo, a grid, an
 * edit or a radio group is then bound to that source. Moving, filtering, closing or refilling the
 * dataset must show in the control, and a choice or entry in the control must move or edit the
 * dataset. A common log takes scrolls, and clicks of the combo, in the order they happen, so tests
 * can check the order as well as the result.
 */
#include "FormsTestSupport.h"

#include "data/DBClient.h"
#include "forms/DBCtrls.h"
#include "forms/DBGrids.h"

#include "rtl/Exceptions.h"
#include <QSignalSpy>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPaintEvent>
#include <QRadioButton>
#include <QStringList>
#include <QStyledItemDelegate>

namespace {

// Level definitions of two depths, held in memory.
DataPacket levels()
{
    DataPacket p;
    p.columns = {{"cod_nive", ftSmallint, 0},
                 {"nom_nive", ftString, 40},
                 {"num_nive", ftSmallint, 0},
                 {"act_esta", ftString, 1}};
    // One list for each column, so the first row reads 5, Región, 1, A. The null in the last row
    // is there for controls that must show no value.
    p.SetValues({{5, 6, 7, 8},
                 {QString::fromUtf8("Región"), "Zona", "Sector", "Barrio"},
                 {1, 1, 2, 2},
                 {"A", "M", "A", QVariant()}});
    p.rowCount = 4;
    return p;
}

class DataControlsTest : public FormsTest {
protected:
    void SetUp() override
    {
        levelsSet.setObjectName("qryUnNivel");
        levelsSet.SetData(levels());
        // Set after the data is in, so the first landing on a row is not logged.
        levelsSet.AfterScroll = [this](TDataSet *ds) {
            log << QStringLiteral("scroll %1").arg(ds->FieldByName("cod_nive")->AsInteger());
        };
        form.resize(500, 300);
    }

    int current() { return levelsSet.FieldByName("cod_nive")->AsInteger(); }

    TTestForm form;
    TClientDataSet levelsSet;
    // Members are destroyed in reverse order. The source and the dataset go before the form, which
    // owns its controls, so a control has to cope with losing its source first.
    TDataSource source{&levelsSet};
    QStringList log;
};

// Lookup combo

class LookupComboTest : public DataControlsTest {
protected:
    void SetUp() override
    {
        DataControlsTest::SetUp();
        combo = new TDBLookupComboBox(&form);
        combo->setGeometry(10, 10, 200, 24);
        combo->SetListSource(&source);
        combo->SetKeyField("cod_nive");
        combo->SetListField("nom_nive");
        // Notes the dataset's row beside the combo's key. If the click came before the dataset had
        // moved, the two numbers would differ.
        combo->OnClick = [this](TObject *) {
            log << QStringLiteral("click at %1 key %2").arg(current()).arg(combo->KeyValue().toInt());
        };
    }

    // Reads the combo's own items, so that tests compare what the user could pick and not what the
    // dataset holds.
    QStringList entries() const
    {
        QStringList e;
        for (int i = 0; i < combo->count(); ++i)
            e << combo->itemText(i);
        return e;
    }

    TDBLookupComboBox *combo = nullptr;
};

// `key` is what the program sets and `text` what the combo must then show, empty when no row
// matches.
struct LookupKeyCase {
    const char *name;
    QVariant key;
    QString text;
};

class LookupComboKey : public LookupComboTest, public ::testing::WithParamInterface<LookupKeyCase> {};

TEST_P(LookupComboKey, TextIsTheListFieldOfTheKeysRowAmongTheFilteredRows)
{
    const LookupKeyCase &c = GetParam();
    // Only rows 7 and 8 pass. The filter is on before the key is set, so the lookup runs on the
    // filtered rows.
    levelsSet.SetFilter("num_nive = 2");
    levelsSet.SetFiltered(true);
    combo->SetKeyValue(c.key);
    EXPECT_EQ(combo->Text(), c.text) << c.key.toString().toStdString();
    // A key set by code is no choice of the user and must not run OnClick.
    EXPECT_TRUE(log.filter("click").isEmpty());
}

// The text "8" finds the numeric key 8, so keys are compared after conversion. Row 5 exists but is
// filtered out, 99 is in no row, and "x" converts to no number; all three give an empty text and
// no exception.
INSTANTIATE_TEST_SUITE_P(
    LookupComboTest, LookupComboKey,
    ::testing::Values(LookupKeyCase{"Number", 7, "Sector"}, LookupKeyCase{"Text", QString("8"), "Barrio"},
                      LookupKeyCase{"ARowThatDoesNotPassTheFilter", 5, ""}, LookupKeyCase{"NoKey", QVariant(), ""},
                      LookupKeyCase{"AKeyOfNoRow", 99, ""}, LookupKeyCase{"ATextOfNoNumber", QString("x"), ""}),
    [](const ::testing::TestParamInfo<LookupKeyCase> &info) { return std::string(info.param.name); });

TEST_F(LookupComboTest, ARowThatDidNotPassShowsOnceTheFilterIsOff)
{
    levelsSet.SetFilter("num_nive = 2");
    levelsSet.SetFiltered(true);
    // A key that cannot be converted comes first, to show that the failed lookup leaves nothing
    // behind which would spoil the next one.
    combo->SetKeyValue(QString("x"));
    levelsSet.SetFiltered(false);
    combo->SetKeyValue(5);
    EXPECT_EQ(combo->Text(), QString::fromUtf8("Región"));
    EXPECT_TRUE(log.filter("click").isEmpty());
}

TEST_F(LookupComboTest, EntriesFollowTheRowsAndTheKey)
{
    ASSERT_TRUE(ShowActive(form));
    EXPECT_EQ(entries(), (QStringList{QString::fromUtf8("Región"), "Zona", "Sector", "Barrio"}));
    combo->SetKeyValue(7);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Sector"));
    levelsSet.SetFilter("num_nive = 1");
    levelsSet.SetFiltered(true);
    EXPECT_EQ(entries(), (QStringList{QString::fromUtf8("Región"), "Zona"}));
    // Row 7 has num_nive 2 and drops out of the list, so its key has no entry to select.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->Text(), QString());
    levelsSet.Close();
    EXPECT_EQ(combo->count(), 0);
}

TEST_F(LookupComboTest, ChoosingMovesTheListDataSetBeforeClick)
{
    ASSERT_TRUE(ShowActive(form));
    combo->SetKeyValue(6);
    combo->SetFocus();
    log.clear();

    // Down goes from 6 to 7. The scroll is logged before the click, so a handler can read the
    // chosen row from the dataset.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->KeyValue().toInt(), 7);
    EXPECT_EQ(combo->Text(), QStringLiteral("Sector"));
    EXPECT_EQ(log, (QStringList{"scroll 7", "click at 7 key 7"}));

    // Choosing the entry already chosen runs the choice again.
    log.clear();
    // Moves the dataset to row 5 while the combo keeps key 7. Picking the same entry must bring
    // the dataset back, though the combo itself has nothing to change.
    levelsSet.First();
    combo->showPopup();
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(log, (QStringList{"scroll 5", "scroll 7", "click at 7 key 7"}));
}

TEST_F(LookupComboTest, ExceptionInClickIsShown)
{
    ASSERT_TRUE(ShowActive(form));
    combo->OnClick = [](TObject *) { throw Exception("sin niveles"); };
    combo->SetFocus();
    // The key event started the handler, so there is no caller to catch the exception and it goes
    // to the presenter.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(presenter.Texts(), QStringList{"sin niveles"});
}

// Grid

class GridTest : public DataControlsTest {
protected:
    void SetUp() override
    {
        DataControlsTest::SetUp();
        grid = new TDBGrid(&form);
        grid->setGeometry(0, 0, 480, 280);
        grid->SetOptions({dgTitles, dgColumnResize, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit});
        // A width of -1 leaves the size to the grid. The 27 given to Nivel is too narrow for its
        // title, so that the widening can be checked.
        const auto add = [this](const char *field, const char *title, int width) {
            TColumn &c = grid->Columns().Add();
            c.SetFieldName(field);
            c.SetTitleCaption(QString::fromUtf8(title));
            c.SetWidth(width);
        };
        add("cod_nive", "Cód. Nivel", 120);
        add("num_nive", "Nivel", 27);
        add("nom_nive", "Nombre", -1);
        grid->SetDataSource(&source);
    }

    // Asks the model for the text, so a cell can be read without showing the form.
    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }

    TDBGrid *grid = nullptr;
};

TEST_F(GridTest, ColumnsShowFieldsUnderTheirTitlesWithoutMovingTheCursor)
{
    // The cursor is put on the last row so that a read of another row that moved it would show in
    // RecNo or in the log.
    levelsSet.Last();
    log.clear();
    QAbstractItemModel *m = grid->model();
    ASSERT_EQ(m->rowCount(), 4);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Cód. Nivel"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nivel"));
    EXPECT_EQ(grid->columnWidth(0), 120) << "a width that holds the title is kept";
    EXPECT_GT(grid->columnWidth(1), 27) << "27 pixels would cut the title";
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << "the whole title of " << c;
    EXPECT_GE(grid->columnWidth(2), grid->fontMetrics().averageCharWidth() * 40)
        << "room for the field's 40 characters";
    EXPECT_EQ(cell(0, 0), QStringLiteral("5"));
    EXPECT_EQ(cell(0, 2), QString::fromUtf8("Región"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("Barrio"));
    EXPECT_EQ(levelsSet.RecNo(), 4);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
}

TEST_F(GridTest, AClickMovesTheDataSetAndTheDataSetMovesTheGrid)
{
    ASSERT_TRUE(ShowActive(form));
    levelsSet.First();
    log.clear();
    const QRect row2 = grid->visualRect(grid->model()->index(2, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(levelsSet.RecNo(), 3);
    EXPECT_EQ(log, QStringList{"scroll 7"});
    // Whole-row selection.
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 3);

    levelsSet.Locate("cod_nive", 6);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(current(), 7);
}

TEST_F(GridTest, FilterAndCloseChangeTheLinesButKeepTheColumns)
{
    // A width that no rule would give, so a rebuild of the columns would be noticed.
    grid->setColumnWidth(2, 150);
    levelsSet.SetFilter("num_nive = 2");
    levelsSet.SetFiltered(true);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, 2), QStringLiteral("Barrio"));
    EXPECT_EQ(grid->columnWidth(2), 150);
    levelsSet.Close();
    // The lines of a closed dataset go once the events of the moment are handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    levelsSet.SetData(levels());
    // The filter stayed on through the close, so two of the four new rows show.
    EXPECT_EQ(grid->model()->rowCount(), 2);
}

// Counts the paints a widget receives, and the area they cover.
class PaintCounter : public QObject {
public:
    // Give it a viewport: a Qt item view and its header paint there and not on the outer widget.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    // The union of the painted regions, so several small paints can be judged as one area.
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        // False lets the event go on to the widget, which still has to paint itself.
        return false;
    }
};

void settle()
{
    // Handling one event can post others, such as a layout that asks for a paint. A few rounds let
    // such chains run out.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A move of the current row paints the two lines it concerns, and not the
// column titles.
TEST_F(GridTest, AMoveOfTheCurrentRowPaintsItsTwoLinesOnly)
{
    ASSERT_TRUE(ShowActive(form));
    // The first paints after showing must be over before the counters start, or they would be
    // counted as part of the move.
    settle();
    PaintCounter lines(grid->viewport());
    PaintCounter titles(grid->horizontalHeader()->viewport());
    levelsSet.Next();
    settle();
    EXPECT_EQ(titles.paints, 0);
    ASSERT_GT(lines.paints, 0);
    const QRect painted = lines.painted.boundingRect();
    EXPECT_EQ(painted.top(), grid->rowViewportPosition(0));
    // One less than position plus height, because QRect::bottom() is the last row of pixels inside
    // the rectangle.
    EXPECT_EQ(painted.bottom(), grid->rowViewportPosition(1) + grid->rowHeight(1) - 1);
}

// Closing and opening the dataset again, as a handler that reopens it for
// another row does: the lines are painted again, once, and the columns keep
// their titles and widths.
TEST_F(GridTest, ReopeningTheDataSetPaintsTheLinesOnlyOnce)
{
    ASSERT_TRUE(ShowActive(form));
    QCoreApplication::processEvents();
    const QList<int> widths = {grid->columnWidth(0), grid->columnWidth(1), grid->columnWidth(2)};
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(grid->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
    PaintCounter lines(grid->viewport());
    PaintCounter titles(grid->horizontalHeader()->viewport());
    // No events run between closing and filling. The grid drops the lines of a closed dataset only
    // when events are handled, so it still has four lines when the four new rows arrive and needs
    // to remove or insert none.
    levelsSet.Close();
    levelsSet.SetData(levels());
    settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count() + inserted.count(), 0) << "as many lines as before";
    // One paint means that closing and reopening were merged into a single update.
    EXPECT_EQ(lines.paints, 1);
    EXPECT_EQ(titles.paints, 0);
    EXPECT_EQ(QList<int>({grid->columnWidth(0), grid->columnWidth(1), grid->columnWidth(2)}), widths);
    EXPECT_EQ(cell(3, 2), QStringLiteral("Barrio"));
}

// The cells look as the style paints them: the same texts in the same
// places, the selected row in the selection's colours.
TEST_F(GridTest, CellsAreThoseTheStylePaints)
{
    ASSERT_TRUE(ShowActive(form));
    // Puts the selection on a line, so that its colours are part of the comparison.
    levelsSet.Locate("cod_nive", 6);
    settle();
    const QImage ours = grid->viewport()->grab().toImage();
    QAbstractItemDelegate *lean = grid->itemDelegate();
    QStyledItemDelegate styled;
    grid->setItemDelegate(&styled);
    const QImage style = grid->viewport()->grab().toImage();
    // The grid does not own a delegate set on it, and `styled` is destroyed at the end of the
    // test. The grid's own one has to be back before that.
    grid->setItemDelegate(lean);
    EXPECT_TRUE(ours == style);
}

TEST_F(GridTest, WithoutColumnsEveryVisibleFieldShows)
{
    // With no columns defined, the grid makes one for each visible field, four here.
    grid->Columns().Clear();
    EXPECT_EQ(grid->model()->columnCount(), 4);
    // The fields that the dataset made on opening are made again on reopening.
    levelsSet.FieldByName("act_esta")->SetVisible(false);
    levelsSet.SetData(levels());
    EXPECT_EQ(grid->model()->columnCount(), 4);
    // The field is a new one since the refill, so it has to be hidden again. Clear then rebuilds
    // the columns from the fields as they are now.
    levelsSet.FieldByName("act_esta")->SetVisible(false);
    grid->Columns().Clear();
    EXPECT_EQ(grid->model()->columnCount(), 3);
    // A column made from a field takes the field's name as its title.
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("nom_nive"));
}

TEST_F(GridTest, ADesignsColumnsAndTitleFontAreTheGridsOwn)
{
    // Each entry reads field|title|width, and the parts from the end may be left out. A missing
    // width reads as -1; a missing title reads as empty, and the header shows the field name
    // instead.
    const QStringList design{QString::fromUtf8("cod_nive|Cód. Nivel|120"), QStringLiteral("num_nive|Nivel"),
                             QStringLiteral("nom_nive")};
    // setProperty returns false for a name the class does not declare, so this also checks that
    // the property exists.
    ASSERT_TRUE(grid->setProperty("Columns", design));
    ASSERT_EQ(grid->Columns().Count(), 3);
    EXPECT_EQ(grid->Columns()[0].TitleCaption(), QString::fromUtf8("Cód. Nivel"));
    EXPECT_EQ(grid->Columns()[0].Width(), 120);
    EXPECT_EQ(grid->Columns()[1].Width(), -1);
    EXPECT_EQ(grid->Columns()[2].FieldName(), QStringLiteral("nom_nive"));
    EXPECT_EQ(grid->Columns()[2].TitleCaption(), QString());
    // Parts left out must stay out when read back, so the defaults may not be written into the
    // strings.
    EXPECT_EQ(grid->property("Columns").toStringList(), design);
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("nom_nive"));

    const QFont arial(QStringLiteral("Arial"), 8);
    ASSERT_TRUE(grid->setProperty("TitleFont", arial));
    EXPECT_EQ(grid->horizontalHeader()->font(), arial);
}

TEST_F(GridTest, AColumnOfTheDesignWithAWidthThatIsNoNumberIsRefused)
{
    EXPECT_THROW(grid->setProperty("Columns", QStringList{QStringLiteral("cod_nive|Código|ancho")}), EConvertError);
    // Here the width is a number, but there is a fourth part, which is refused too.
    EXPECT_THROW(grid->setProperty("Columns", QStringList{QStringLiteral("cod_nive|Código|12|más")}), Exception);
}

TEST_F(GridTest, AFailingReadIsShownOnce)
{
    TField *calc = nullptr;
    levelsSet.Close();
    // Fields defined by hand, unlike those made on opening, are kept when data comes in. That is
    // why `calc` can be taken now and still be the field the grid shows later.
    levelsSet.DefineFields({{.name = "cod_nive"},
                            {.name = "nom_nive"},
                            {.name = "num_nive"},
                            {.name = "DtfDoble", .type = ftInteger, .kind = fkCalculated}});
    calc = levelsSet.FieldByName("DtfDoble");
    levelsSet.OnCalcFields = [](TDataSet *ds) {
        if (ds->FieldByName("cod_nive")->AsInteger() == 7)
            throw Exception("no se puede calcular");
        ds->FieldByName("DtfDoble")->SetAsInteger(2 * ds->FieldByName("cod_nive")->AsInteger());
    };
    levelsSet.SetData(levels());
    grid->Columns().Clear();
    ASSERT_EQ(grid->ShownField(3), calc);
    EXPECT_EQ(cell(0, 3), QStringLiteral("10"));
    // A view reads its cells again at every paint. Each read of the failing cell gives an empty
    // text, but the message must appear once, or a repaint would bring it up over and over.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cell(2, 3), QString());
    EXPECT_EQ(presenter.Texts(), QStringList{"no se puede calcular"});
}

// Edit and radio group

TEST_F(DataControlsTest, EditShowsTheCurrentRowAndWritesWhenLeft)
{
    auto *edit = new TDBEdit(&form);
    edit->setGeometry(10, 10, 100, 22);
    auto *other = new TEdit(&form);
    other->setGeometry(10, 40, 100, 22);
    edit->SetDataSource(&source);
    edit->SetDataField("nom_nive");
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Región"));
    levelsSet.Next();
    EXPECT_EQ(edit->Text(), QStringLiteral("Zona"));

    ASSERT_TRUE(ShowActive(form));
    edit->SetFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Comarca");
    // Typing alone does not touch the dataset. The text is written when the focus leaves, and that
    // is what puts the dataset in dsEdit.
    EXPECT_EQ(levelsSet.State(), dsBrowse);
    other->SetFocus();
    EXPECT_EQ(levelsSet.State(), dsEdit);
    EXPECT_EQ(levelsSet.FieldByName("nom_nive")->AsString(), QStringLiteral("Comarca"));
    levelsSet.Post();
    EXPECT_EQ(levelsSet.RowText(1, levelsSet.FieldByName("nom_nive")), QStringLiteral("Comarca"));
}

TEST_F(DataControlsTest, EditRefusingTheTextKeepsTheFocus)
{
    auto *edit = new TDBEdit(&form);
    edit->setGeometry(10, 10, 100, 22);
    auto *other = new TEdit(&form);
    other->setGeometry(10, 40, 100, 22);
    edit->SetDataSource(&source);
    edit->SetDataField("cod_nive");
    ASSERT_TRUE(ShowActive(form));
    edit->SetFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "12a");
    // Leaving tries to write "12a" to a number field. The conversion fails, the message is shown
    // once and the focus comes back, so the user can correct the text while the dataset keeps its
    // 5.
    other->SetFocus();
    EXPECT_TRUE(edit->hasFocus());
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_EQ(presenter.Messages[0].kind, TMessageKind::Exception);
    EXPECT_EQ(current(), 5);
}

TEST_F(DataControlsTest, RadioGroupFollowsAndWritesItsField)
{
    auto *group = new TDBRadioGroup(&form);
    group->setGeometry(10, 10, 300, 40);
    group->SetColumns(2);
    group->SetItems({"Adición", "Modificación"});
    // Items and values pair up by index: "A" in the field selects the first item, and choosing the
    // second one writes "M".
    group->SetValues({"A", "M"});
    group->SetDataSource(&source);
    group->SetDataField("act_esta");
    EXPECT_EQ(group->ItemIndex(), 0);
    levelsSet.Next();
    EXPECT_EQ(group->ItemIndex(), 1);
    levelsSet.Last();  // null: no item
    EXPECT_EQ(group->ItemIndex(), -1);

    ASSERT_TRUE(ShowActive(form));
    // The row's value is null, so this click writes the first value and has to put the dataset in
    // dsEdit.
    QTest::mouseClick(group->Button(1), Qt::LeftButton, {}, QPoint(5, group->Button(1)->height() / 2));
    EXPECT_EQ(levelsSet.State(), dsEdit);
    EXPECT_EQ(levelsSet.FieldByName("act_esta")->AsString(), QStringLiteral("M"));
    levelsSet.Cancel();
    // Cancel restores the null, and the group must follow it back to no item.
    EXPECT_EQ(group->ItemIndex(), -1);
}

}  // namespace
