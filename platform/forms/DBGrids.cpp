/*
 * Shows a dataset's rows in a Qt table view and keeps the view's current row and the dataset's in
 * step. Notices from the data link arrive in changed(), which rebuilds the columns, refreshes rows
 * or moves the selection; the model then reads titles and cell texts through shown_ and the
 * dataset as they are painted. In the other direction, a row picked in the view goes through
 * moveTo() to the dataset, and syncCurrent() sets the selection from what the dataset then
 * reports. The flags syncing_ and closing_ hold off echoes of the grid's own selection changes and
 * notices that follow a close.
 */
#include "forms/DBGrids.h"

#include "GridCells.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <algorithm>

namespace zforms {

// The rows of the grid's dataset, counted as the dataset last said, read
// through the dataset's per-row access.
class GridModel : public QAbstractTableModel {
public:
    GridModel(TDBGrid &grid) : QAbstractTableModel(&grid), grid_(grid) {}

    // The stored count is given, not a fresh one from the dataset: Qt expects it to change only
    // between the begin and end calls made in reset() and rowsChanged(). A valid parent gets 0, as
    // a table has no child rows.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : grid_.ShownColumnCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Null once closed() has taken the fields away while the lines are still on screen; such a
        // cell is blank.
        TField *field = grid_.ShownField(index.column());
        if (!field)
            return {};
        switch (role) {
        case Qt::DisplayRole: {
            TDataSet *ds = field->DataSet();
            // rows_ is the count last announced to the view, so the dataset may already hold fewer
            // rows than are asked for.
            if (index.row() >= ds->RowCount())
                return {};
            try {
                return ds->RowText(index.row(), field);
            } catch (const std::exception &e) {
                // One message for a failing read, not one per painted cell.
                if (!failed_) {
                    failed_ = true;
                    Application.HandleException(e);
                }
                return {};
            }
        }
        case Qt::TextAlignmentRole:
            switch (field->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftLargeint:
            case ftFloat:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return int(Qt::AlignLeft | Qt::AlignVCenter);
            }
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return grid_.ShownTitle(section);
        // The vertical header shows no row numbers, just a mark on the dataset's current row. The
        // row is looked up at painting time, so moving the mark takes no more than repainting two
        // sections.
        TDataSet *ds = grid_.link_.DataSet();
        return ds && ds->CurrentRow() == section ? QStringLiteral("\u25b8") : QString();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Starts the view over after the set of columns changed. shown_ must already hold the new
    // columns, since the titles are read from it here; they are kept so that titlesChanged() has
    // something to compare with.
    void reset()
    {
        beginResetModel();
        rows_ = grid_.link_.Active() ? grid_.link_.DataSet()->RowCount() : 0;
        failed_ = false;
        titles_.clear();
        for (int c = 0; c < grid_.ShownColumnCount(); ++c)
            titles_ << grid_.ShownTitle(c);
        endResetModel();
    }

    // The rows changed as a whole: the count is adjusted, every line read and
    // painted again.
    void rowsChanged()
    {
        const int now = grid_.link_.Active() ? grid_.link_.DataSet()->RowCount() : 0;
        failed_ = false;
        // Lines are taken off or added at the end, whichever rows really changed, because all of
        // them are painted again below. From 10 rows to 7, rows 7 to 9 are removed; from 7 to 10,
        // rows 7 to 9 are inserted.
        if (now < rows_) {
            beginRemoveRows(QModelIndex(), now, rows_ - 1);
            rows_ = now;
            endRemoveRows();
        } else if (now > rows_) {
            beginInsertRows(QModelIndex(), rows_, now - 1);
            rows_ = now;
            endInsertRows();
        }
        // Every line is painted again; the column titles stay as they are
        // (a change of every cell would paint them too).
        grid_.viewport()->update();
        if (grid_.verticalHeader()->isVisible())
            grid_.verticalHeader()->viewport()->update();
    }

    // The titles of the columns, when they read differently. Returns whether
    // they did.
    bool titlesChanged()
    {
        QStringList titles;
        for (int c = 0; c < grid_.ShownColumnCount(); ++c)
            titles << grid_.ShownTitle(c);
        if (titles == titles_)
            return false;
        titles_ = titles;
        emit headerDataChanged(Qt::Horizontal, 0, int(titles.size()) - 1);
        return true;
    }

    // A row outside the announced count, or a grid without columns, cannot be named by a pair of
    // cells, so all rows are refreshed instead.
    void rowChanged(int row)
    {
        if (row >= 0 && row < rows_ && columnCount(QModelIndex()) > 0)
            emit dataChanged(index(row, 0), index(row, columnCount(QModelIndex()) - 1));
        else
            rowsChanged();
    }

    // The row indicator moved: only the line it left and the line it reached
    // are painted again.
    void currentChanged()
    {
        TDataSet *ds = grid_.link_.Active() ? grid_.link_.DataSet() : nullptr;
        // Without an open dataset the row is -1, which the range test below skips: going from row
        // 3 to -1 repaints section 3 alone.
        const int now = ds ? ds->CurrentRow() : -1;
        // The indicator is read as it is painted: its two sections are
        // painted again, and nothing is laid out anew.
        QHeaderView *indicator = grid_.verticalHeader();
        if (indicator->isVisible() && now != indicatorRow_)
            for (int row : {indicatorRow_, now})
                if (row >= 0 && row < rows_)
                    indicator->viewport()->update(QRect(0, indicator->sectionViewportPosition(row), indicator->width(),
                                                        indicator->sectionSize(row)));
        indicatorRow_ = now;
    }

private:
    TDBGrid &grid_;
    int rows_ = 0;
    int indicatorRow_ = -1;
    QStringList titles_;
    // Set by the const data(), hence mutable. reset() and rowsChanged() clear it, so a failure in
    // the next reading of the rows is reported again.
    mutable bool failed_ = false;
};

}  // namespace zforms

// The column object stays the same, so rebuildColumns() can keep the layout and just look up the
// new field, refresh the rows and compare titles and widths.
void TColumn::SetFieldName(const QString &name)
{
    fieldName_ = name;
    grid_.rebuildColumns();
}

void TColumn::SetTitleCaption(const QString &title)
{
    title_ = title;
    grid_.rebuildColumns();
}

// A width of 0 or more is taken as asked, though a long title can still widen the column; a
// negative one lets applyWidths() derive it from the field.
void TColumn::SetWidth(int width)
{
    width_ = width;
    grid_.applyWidths();
}

// A hidden column is left out of shown_ altogether, so the view's column numbers count visible
// columns and can differ from the index in TDBGridColumns.
void TColumn::SetVisible(bool visible)
{
    visible_ = visible;
    grid_.rebuildColumns();
}

TField *TColumn::Field() const
{
    return grid_.link_.Active() ? grid_.link_.DataSet()->FindField(fieldName_) : nullptr;
}

TColumn &TDBGridColumns::operator[](int index) const
{
    CheckListIndex(index, Count());
    return *columns_[size_t(index)];
}

// From the first column added, the explicit list replaces the columns made from the dataset's
// visible fields. The new column has no field name at this point; the caller sets it through the
// returned reference.
TColumn &TDBGridColumns::Add()
{
    columns_.push_back(std::unique_ptr<TColumn>(new TColumn(grid_)));
    grid_.rebuildColumns();
    return *columns_.back();
}

void TDBGridColumns::Clear()
{
    // shown_ still points to the columns destroyed here. The rebuild must follow at once: it
    // compares those pointers without following them and then replaces the list.
    columns_.clear();
    grid_.rebuildColumns();
}

TDBGrid::TDBGrid(QWidget *parent)
    : TControlOf<QTableView>(parent), link_([this](zforms::TDataLink::Change change, int row) { changed(change, row); })
{
    // The model comes before the rest: setModel() gives the view a new selection model, which the
    // connection below listens to, and SetOptions() ends in applyWidths() and syncCurrent(), which
    // both need the model.
    model_ = new zforms::GridModel(*this);
    setModel(model_);
    setItemDelegate(new zforms::GridCells(this));
    // The titles highlight no selection: with a selection of their own they
    // are not painted again whenever the current row moves.
    horizontalHeader()->setSelectionModel(new QItemSelectionModel(model_, horizontalHeader()));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    SetOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete,
                dgCancelOnExit});
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // While syncing_ is set, the change comes from syncCurrent() and the dataset is
                // already on that row.
                if (syncing_ || !current.isValid())
                    return;
                const int row = current.row();
                Application.Guard([this, row] { moveTo(row); });
                // If the dataset did not move, this takes the selection back to the row it is
                // still on.
                syncCurrent();
            });
}

TDBGrid::~TDBGrid()
{
    // The model refers to the grid's members. Left to Qt's clean-up of child objects, it would be
    // deleted after those members are gone, so it is detached and deleted here.
    setModel(nullptr);
    delete model_;
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    options_ = options;
    horizontalHeader()->setVisible(options.Contains(dgTitles));
    verticalHeader()->setVisible(options.Contains(dgIndicator));
    horizontalHeader()->setSectionResizeMode(options.Contains(dgColumnResize) ? QHeaderView::Interactive
                                                                              : QHeaderView::Fixed);
    // The table view has one switch for lines in both directions, so either option turns on both.
    setShowGrid(options.Contains(dgColLines) || options.Contains(dgRowLines));
    setSelectionBehavior(options.Contains(dgRowSelect) ? QAbstractItemView::SelectRows
                                                       : QAbstractItemView::SelectItems);
    setTabKeyNavigation(options.Contains(dgTabs));
    QPalette p = palette();
    // Selections in an inactive window are painted with the palette's inactive colours; giving
    // these the active values keeps the selection equally visible there.
    if (options.Contains(dgAlwaysShowSelection)) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    }
    setPalette(p);
    applyWidths();
    syncCurrent();
}

QFont TDBGrid::TitleFont() const
{
    return horizontalHeader()->font();
}

void TDBGrid::SetTitleFont(const QFont &font)
{
    horizontalHeader()->setFont(font);
    applyWidths();
}

// Writes each column as field, title and width parted by bars, leaving out what is not set:
// "NAME", "NAME|Full name" or "NAME|Full name|80". A width without a title keeps the empty middle
// part, "NAME||80", so that setColumnList() finds the width in third place.
QStringList TDBGrid::columnList() const
{
    QStringList entries;
    for (const std::unique_ptr<TColumn> &c : columns_.columns_) {
        QString entry = c->FieldName();
        if (!c->TitleCaption().isEmpty() || c->Width() >= 0)
            entry += u'|' + c->TitleCaption();
        if (c->Width() >= 0)
            entry += u'|' + QString::number(c->Width());
        entries << entry;
    }
    return entries;
}

// Reads the entries columnList() writes, replacing the present columns. A missing title or width
// leaves the new column's own default in place; a fourth part is refused with an exception.
void TDBGrid::setColumnList(const QStringList &columns)
{
    columns_.Clear();
    for (const QString &entry : columns) {
        const QStringList parts = entry.split(u'|');
        if (parts.size() > 3)
            throw Exception(QStringLiteral("Column '%1' has more than a field, a title and a width").arg(entry));
        TColumn &column = columns_.Add();
        column.SetFieldName(parts[0]);
        if (parts.size() > 1)
            column.SetTitleCaption(parts[1]);
        if (parts.size() > 2)
            column.SetWidth(StrToInt(parts[2]));
    }
}

void TDBGrid::SetColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

TField *TDBGrid::ShownField(int column) const
{
    if (column < 0 || column >= ShownColumnCount())
        return nullptr;
    return shown_[size_t(column)].field;
}

// The first of these that exists is used: the column's own title, the field's label, the column's
// field name. The last keeps a heading on an explicit column while its dataset is closed.
QString TDBGrid::ShownTitle(int column) const
{
    if (column < 0 || column >= ShownColumnCount())
        return {};
    const Shown &s = shown_[size_t(column)];
    if (s.column && !s.column->TitleCaption().isEmpty())
        return s.column->TitleCaption();
    if (const TField *f = ShownField(column))
        return f->DisplayLabel();
    return s.column ? s.column->FieldName() : QString();
}

void TDBGrid::changed(zforms::TDataLink::Change change, int row)
{
    // A closed dataset's rows and moves wait for it to open again.
    if (closing_ && change != zforms::TDataLink::ActiveChanged && change != zforms::TDataLink::DataSetChanged)
        return;
    switch (change) {
    case zforms::TDataLink::ActiveChanged:
        if (!link_.Active()) {
            closed();
            break;
        }
        [[fallthrough]];
    case zforms::TDataLink::DataSetChanged:
        // Turns the call that closed() may have queued into one that does nothing.
        closing_ = false;
        rebuildColumns();
        // The lines laid out now, so that the next paint is the only one.
        executeDelayedItemsLayout();
        break;
    case zforms::TDataLink::RowsChanged:
        // The rows go first: syncCurrent() selects a row only within the model's count, so an
        // added row has to be counted before it can become current.
        model_->rowsChanged();
        syncCurrent();
        executeDelayedItemsLayout();
        break;
    case zforms::TDataLink::RowChanged:
        model_->rowChanged(row);
        break;
    case zforms::TDataLink::Scrolled:
        syncCurrent();
        break;
    case zforms::TDataLink::StateChanged:
        break;
    }
}

// A dataset closed is often opened again at once, for another row: the lines
// stay until the events of the moment are handled, reading nothing, and a
// dataset opened meanwhile changes only the lines that differ (no lines
// removed and inserted again, no scroll bar hidden and shown).
void TDBGrid::closed()
{
    // The fields are not to be used after the close, and the lines may be painted before the
    // queued call runs; a null field makes data() give blank cells.
    for (Shown &c : shown_)
        c.field = nullptr;
    if (closing_)
        return;
    closing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The dataset was opened again in the meantime, or an earlier queued call has done the
            // work: close, open and close in one event queue two calls, and the second ends here.
            if (!closing_)
                return;
            closing_ = false;
            Application.Guard([this] {
                rebuildColumns();
                executeDelayedItemsLayout();
            });
        },
        Qt::QueuedConnection);
}

// Works out the shown columns, from the explicit list if it has any entries, otherwise from the
// visible fields of an open dataset. Columns from fields are remembered by name, so a reopened
// dataset is recognised even if its field objects are new ones.
void TDBGrid::rebuildColumns()
{
    std::vector<Shown> shown;
    if (columns_.Count() > 0) {
        for (const auto &c : columns_.columns_)
            if (c->Visible())
                shown.push_back({c.get(), QString()});
    } else if (link_.Active()) {
        for (TField *f : link_.DataSet()->Fields())
            if (f->Visible())
                shown.push_back({nullptr, f->FieldName()});
    }
    // Each column's field, found once for every line painted.
    for (Shown &c : shown)
        c.field = c.column ? c.column->Field() : link_.DataSet()->FindField(c.fieldName);
    // The same columns (a dataset closed and opened again): only the lines
    // change; the titles are painted again only if they read differently.
    const auto same = [](const Shown &a, const Shown &b) { return a.column == b.column && a.fieldName == b.fieldName; };
    // Both ends of both lists are given, so lists of different length count as different. An empty
    // list takes the other branch, which clears the view.
    if (!shown.empty() && std::equal(shown.begin(), shown.end(), shown_.begin(), shown_.end(), same)) {
        // The fields are replaced before rowsChanged(), as the view may read cells while rows are
        // being inserted.
        for (size_t i = 0; i < shown.size(); ++i)
            shown_[i].field = shown[i].field;
        model_->rowsChanged();
        // The widths stay while the titles and the fields' widths do.
        if (model_->titlesChanged() || widthsAskedFor_ != widthsAsked())
            applyWidths();
    } else {
        shown_ = std::move(shown);
        model_->reset();
        applyWidths();
    }
    syncCurrent();
}

// The field widths that applyWidths() last worked from are kept in widthsAskedFor_. As long as
// this list equals them, a reopened dataset leaves alone any widths the user has dragged.
std::vector<int> TDBGrid::widthsAsked() const
{
    std::vector<int> widths;
    for (int i = 0; i < ShownColumnCount(); ++i) {
        const TField *f = ShownField(i);
        widths.push_back(f ? f->DisplayWidth() : -1);
    }
    return widths;
}

void TDBGrid::applyWidths()
{
    widthsAskedFor_ = widthsAsked();
    const QFontMetrics fm(font());
    const bool titles = options_.Contains(dgTitles);
    for (int i = 0; i < ShownColumnCount(); ++i) {
        const Shown &s = shown_[size_t(i)];
        int width = s.column ? s.column->Width() : -1;
        if (width < 0) {
            const TField *f = ShownField(i);
            // A closed dataset leaves a column as wide as its field made it.
            if (!f && columnWidth(i) > 0)
                continue;
            // The field's width is in characters: 20 of them at an average of 7 pixels, plus 8 of
            // padding, make 148 pixels. A column with neither a field nor a width on screen counts
            // as 10 characters.
            width = fm.averageCharWidth() * (f ? f->DisplayWidth() : 10) + 8;
        }
        // The whole title shows, in a column of any width.
        if (titles)
            width = qMax(width, horizontalHeader()->sectionSizeHint(i));
        setColumnWidth(i, width);
    }
}

// Makes the view's current row the dataset's, and clears the selection if there is none or the
// model does not count it yet. syncing_ is set throughout so that the selection signal does not
// send the move back to the dataset.
void TDBGrid::syncCurrent()
{
    syncing_ = true;
    TDataSet *ds = link_.Active() ? link_.DataSet() : nullptr;
    const int row = ds ? ds->CurrentRow() : -1;
    if (row >= 0 && row < model_->rowCount(QModelIndex()) && ShownColumnCount() > 0) {
        // The column the user was in is kept, so that moving through the rows does not jump back
        // to the first cell.
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex index = model_->index(row, column);
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect
                       | (options_.Contains(dgRowSelect) ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    model_->currentChanged();
    syncing_ = false;
}

void TDBGrid::moveTo(int row)
{
    TDataSet *ds = link_.Active() ? link_.DataSet() : nullptr;
    // Without the test for the present row, a mere change of selection would make the dataset move
    // to where it already is.
    if (!ds || row == ds->CurrentRow() || row >= ds->RecordCount())
        return;
    // Rows count from 0 and record numbers from 1: row 4 is record 5.
    ds->SetRecNo(row + 1);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    RaiseEvent(OnDblClick, static_cast<TObject *>(this));
}
