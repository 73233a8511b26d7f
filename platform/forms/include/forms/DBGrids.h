#pragma once
// The data-aware grid: one line per visible row of its data source's dataset,
// read through the dataset's per-row access (painting never moves the
// cursor); the current line follows the dataset's current row, and moving the
// current line (a click, the arrow keys) moves the dataset there. The grid is
// read-only. Columns name a field, a title and a width; without columns of
// its own the grid shows every visible field. Promoted widget in .ui files:
// header "forms/DBGrids.h", extends QTableView.

#include "forms/DBCtrls.h"

#include <QTableView>
#include <memory>
#include <vector>

enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect,
};

class TDBGridOptions {
public:
    constexpr TDBGridOptions() = default;
    constexpr TDBGridOptions(std::initializer_list<TDBGridOption> options)
    {
        for (TDBGridOption o : options)
            bits_ |= 1u << o;
    }
    constexpr bool Contains(TDBGridOption option) const { return bits_ & (1u << option); }
    constexpr bool operator==(const TDBGridOptions &) const = default;

private:
    unsigned bits_ = 0;
};

class TDBGrid;
namespace zforms {
class GridModel;
}

// A column of a grid: a field of the dataset, its title, its width in pixels.
class TColumn {
public:
    const QString &FieldName() const { return fieldName_; }
    void SetFieldName(const QString &name);
    // The title; empty: the field's display label.
    const QString &TitleCaption() const { return title_; }
    void SetTitleCaption(const QString &title);
    // -1: the width the field's display width asks for. With titles shown a
    // column is never narrower than its whole title.
    int Width() const { return width_; }
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // The field shown; nullptr when the dataset is closed or lacks it.
    TField *Field() const;

private:
    friend class TDBGridColumns;
    friend class TDBGrid;
    explicit TColumn(TDBGrid &grid) : grid_(grid) {}

    TDBGrid &grid_;
    QString fieldName_;
    QString title_;
    int width_ = -1;
    bool visible_ = true;
};

class TDBGridColumns {
public:
    int Count() const { return int(columns_.size()); }
    // Raises EListError outside 0..Count-1.
    TColumn &operator[](int index) const;
    // A column of the grid's own; once there is one the grid no longer shows
    // every field by itself.
    TColumn &Add();
    // Back to showing every visible field.
    void Clear();

private:
    friend class TDBGrid;
    explicit TDBGridColumns(TDBGrid &grid) : grid_(grid) {}

    TDBGrid &grid_;
    std::vector<std::unique_ptr<TColumn>> columns_;
};

class TDBGrid : public TControlOf<QTableView> {
    Q_OBJECT
    Q_PROPERTY(QFont TitleFont READ TitleFont WRITE SetTitleFont)
    // The grid's own columns as a .ui file gives them: an entry a column, its
    // field name, then "|" its title and "|" its width, both optional
    // ("rmt_osgar|# ID|48", "nom_nive|Nombre").
    Q_PROPERTY(QStringList Columns READ columnList WRITE setColumnList)
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    TDBGridColumns &Columns() { return columns_; }
    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return true; }
    QFont TitleFont() const;
    void SetTitleFont(const QFont &font);
    void SetColor(const QColor &color);

    // The columns shown: the grid's own, or one per visible field.
    int ShownColumnCount() const { return int(shown_.size()); }
    TField *ShownField(int column) const;
    QString ShownTitle(int column) const;

    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class TColumn;
    friend class TDBGridColumns;
    friend class zforms::GridModel;

    QStringList columnList() const;
    // Raises EConvertError for a width that is not a number, Exception for an
    // entry of more than three parts.
    void setColumnList(const QStringList &columns);
    void changed(zforms::TDataLink::Change change, int row);
    void closed();
    // The columns again from the grid's own or the dataset's fields.
    void rebuildColumns();
    void applyWidths();
    // The display width of each shown column's field (-1 without one).
    std::vector<int> widthsAsked() const;
    void syncCurrent();
    void moveTo(int row);

    zforms::TDataLink link_;
    TDBGridColumns columns_{*this};
    TDBGridOptions options_;
    zforms::GridModel *model_ = nullptr;
    struct Shown {
        TColumn *column;          // the grid's own column, or nullptr
        QString fieldName;        // the field of a default column
        TField *field = nullptr;  // while the dataset is open and has it
    };
    std::vector<Shown> shown_;
    bool syncing_ = false;
    bool closing_ = false;             // the dataset closed, its lines not yet removed
    std::vector<int> widthsAskedFor_;  // by the fields when the widths were last set
};
