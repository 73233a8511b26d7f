#pragma once
// The state of a dataset behind TDataSet, and the work of its operations. Its
// members are defined by job: DataSetValues.cpp (what a field reads and
// writes: the row, the edit buffer, calculated and lookup fields),
// DataSetOpen.cpp (Open, Close: the answer taken over), DataSetCursor.cpp
// (moves, Locate), DataSetFilter.cpp (the filter and the rows it lets pass),
// DataSetChanges.cpp (Append, Edit, Post, Cancel, Delete).

#include "data/DB.h"

#include "DBFilter.h"
#include "data/DBStore.h"

#include <QHash>
#include <exception>
#include <memory>
#include <vector>

struct TDataSet::Impl {
    explicit Impl(TDataSet *owner) : q(owner) {}

    // Where field reads and writes go.
    struct Ctx {
        enum Kind { None, Row, Buffer };
        Kind kind = None;
        int row = -1;  // physical row
        bool operator==(const Ctx &o) const { return kind == o.kind && row == o.row; }
    };

    TDataSet *q;

    TFields fields;
    std::vector<std::unique_ptr<TField>> persistent;
    std::vector<std::unique_ptr<TField>> dynamic;
    std::vector<TField *> dataFields;  // by column
    std::vector<TField *> calcFields;  // by calculated slot
    std::vector<TField *> persistentData;

    std::vector<dbstore::Column> columns;
    int rowCount = 0;
    std::vector<int> visible;  // physical rows passing the filter, ascending
    int cursor = -1;           // into visible
    bool bof = true;
    bool eof = true;
    TDataSetState state = dsInactive;
    quint64 generation = 0;  // changes whenever rows are added, removed or reloaded

    QVariantList buffer;      // edit or insert values, by column
    QVariantList bufferCalc;  // calculated values of the buffer
    bool modified = false;
    int cursorBeforeAppend = -1;

    QString filterText;
    bool filtered = false;
    std::unique_ptr<dbfilter::Filter> filter;
    dbfilter::Fields filterFields;  // while open

    // The calculated values of the rows computed so far, by physical row:
    // only the rows read (the current row, the lines a grid shows) take room.
    struct Calculated {
        QVariantList values;
        bool valid = false;  // the handler finished on the row
    };
    QHash<int, Calculated> calcCache;
    bool autoCalc = true;
    bool inCalc = false;
    Ctx calcCtx;

    int controlsDisabled = 0;
    bool watched = false;  // something was ever connected to a signal of the dataset

    // ------------------------------------------------------------ helpers
    [[noreturn]] void error(const QString &message) const { q->DatabaseError(message); }
    bool active() const { return state != dsInactive; }
    bool editing() const { return state == dsEdit || state == dsInsert; }
    void checkActive() const
    {
        if (!active())
            error(QStringLiteral("Dataset not open"));
    }

    // A dataset that nothing ever watched skips its signals.
    bool quiet() const { return controlsDisabled > 0 || !watched; }
    void emitActive()
    {
        if (!quiet())
            emit q->activeChanged(active());
    }
    void emitState()
    {
        if (!quiet())
            emit q->stateChanged();
    }
    void emitRows()
    {
        if (!quiet())
            emit q->rowsChanged();
    }
    void emitRow(int row)
    {
        if (!quiet() && row >= 0)
            emit q->rowChanged(row);
    }
    void emitScrolled()
    {
        if (!quiet())
            emit q->scrolled();
    }

    int currentRow() const
    {
        if (!active())
            return -1;
        if (state == dsInsert)
            return int(visible.size());
        return cursor;
    }

    TField *findField(const QString &name) const { return fields.FindField(name); }

    // ------------------------------------------------------------ values (DataSetValues.cpp)
    // Where a field of the dataset reads now: the row being computed, the
    // edit buffer or the cursor's row.
    Ctx readCtx() const;
    // Where a field of a visible row reads.
    Ctx rowCtx(int row) const;
    // The value in the field's type, cut to its size.
    QVariant coerceFor(const TField *f, const QVariant &v) const;
    QVariant valueAt(const Ctx &ctx, const TField *f);
    QVariant lookupValue(const Ctx &ctx, const TField *f);
    // The column and row that a data field reads in the current row; nullptr
    // when its value comes from elsewhere (the edit buffer), and row -1 too
    // when there is no row, which reads as null.
    const dbstore::Column *rowColumn(const TField *f, int &row) const;
    void assign(TField *f, const QVariant &value);
    // Rows first..first+count-1 of the field into out (none when count is
    // not above 0; rows out of range raise): straight from its column where
    // the column holds them in storage (direct(column, row) for a value, T()
    // for null), through convert(valueAt) otherwise.
    template <class T, class Direct, class Convert>
    void readRows(const TField *field, int first, int count, dbvalues::Storage storage, T *out, Direct direct,
                  Convert convert);

    // Calculated fields.
    bool calcValid(int row) const;
    void ensureCalc(int row);
    // Runs OnCalcFields for the row of ctx, which reads and writes that row.
    void compute(const Ctx &ctx);
    void forgetCalc() { calcCache.clear(); }

    // ------------------------------------------------------------ cursor (DataSetCursor.cpp)
    // The cursor is on its row (or none): compute the row, tell the
    // controls, raise AfterScroll.
    void arrive();
    void moveTo(int position, bool atBof, bool atEof);
    // The visible position of a physical row, or -1.
    int positionOf(int row) const;
    // The first visible row whose fields equal the values; -1 when none.
    int find(const QString &keyFields, const QVariant &keyValues);

    // ------------------------------------------------------------ filter (DataSetFilter.cpp)
    std::vector<int> selectRows();
    // The fields a filter may name, made once per open.
    static dbfilter::Fields filterFieldsOf(const std::vector<TField *> &data, const std::vector<TField *> &all);
    std::unique_ptr<dbfilter::Filter> compileFilter(const QString &text, const dbfilter::Fields &names) const;
    // The filter applied, made the text's when the text differs from its own
    // only in its numbers (the same filter with another key); nullptr
    // otherwise.
    std::unique_ptr<dbfilter::Filter> renumberedFilter(const QString &text);
    void applyFilter(std::unique_ptr<dbfilter::Filter> f);

    // ------------------------------------------------------------ open, close (DataSetOpen.cpp)
    // Refuses an answer whose columns do not each hold rowCount values of a
    // type it names.
    void checkAnswer(const DataPacket &packet) const;
    // The values of data field k in the field's type: the packet's column
    // itself when nothing else reads it and it holds them alike, otherwise a
    // copy or each value converted.
    dbstore::Column takeColumn(DataPacket &packet, const std::vector<int> &source, size_t k, const TField &f) const;
    void open();
    void close();

    // ------------------------------------------------------------ changes (DataSetChanges.cpp)
    // Posts a modified edit or insert, cancels an unmodified one.
    void checkBrowseMode();
    UpdateRequest request(UpdateKind kind) const;
    void append();
    void edit();
    // Browse state, the edit buffer dropped.
    void toBrowse();
    // Leaves insert state without events; the cursor goes back where Append found it.
    void dropInsert();
    void cancel();
    void post();
    // The dataset as before the refused change, then the refusal raised.
    [[noreturn]] void refused(const std::exception_ptr &e, bool inserting);
    void keepInsert();
    void keepEdit();
    void remove();
    // The cursor's row has just left the visible rows (it was the last one
    // when wasLast): the cursor goes to the row after it, or the last one.
    void leaveRow(bool wasLast);
};
