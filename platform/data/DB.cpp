#include "data/DB.h"

#include "DBFilter.h"
#include "data/DBStore.h"
#include "data/DBValues.h"
#include "data/SqlParams.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

using dbstore::Column;
using dbvalues::Storage;

namespace {

QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &part : names.split(u';'))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString ownerName(const QObject *owner)
{
    if (!owner)
        return QString();
    return owner->objectName().isEmpty() ? QString::fromLatin1(owner->metaObject()->className()) : owner->objectName();
}

QString messageOf(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return ExceptionMessage(x);
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

// Raises the exception again as an EDatabaseError (as it is when it is one).
[[noreturn]] void rethrowAsDatabaseError(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const EDatabaseError &) {
        throw;
    } catch (const std::exception &x) {
        throw EDatabaseError(ExceptionMessage(x));
    } catch (...) {
        throw EDatabaseError(QStringLiteral("Unknown error"));
    }
}

}

// ---------------------------------------------------------------- TDataSet::Impl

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

    std::vector<Column> columns;
    int rowCount = 0;
    std::vector<int> visible;  // physical rows passing the filter, ascending
    int cursor = -1;           // into visible
    bool bof = true;
    bool eof = true;
    TDataSetState state = dsInactive;
    quint64 generation = 0;    // changes whenever rows are added, removed or reloaded

    QVariantList buffer;       // edit or insert values, by column
    QVariantList bufferCalc;   // calculated values of the buffer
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

    // ------------------------------------------------------------ helpers
    [[noreturn]] void error(const QString &message) const { q->DatabaseError(message); }
    bool active() const { return state != dsInactive; }
    bool editing() const { return state == dsEdit || state == dsInsert; }
    void checkActive() const
    {
        if (!active())
            error(QStringLiteral("Dataset not open"));
    }

    bool quiet() const { return controlsDisabled > 0; }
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

    Ctx readCtx() const
    {
        if (inCalc)
            return calcCtx;
        if (editing())
            return {Ctx::Buffer, -1};
        if (state == dsBrowse && cursor >= 0)
            return {Ctx::Row, visible[size_t(cursor)]};
        return {};
    }

    Ctx rowCtx(int row) const
    {
        if (state == dsInsert && row == int(visible.size()))
            return {Ctx::Buffer, -1};
        if (state == dsEdit && row == cursor)
            return {Ctx::Buffer, -1};
        return {Ctx::Row, visible[size_t(row)]};
    }

    TField *findField(const QString &name) const { return fields.FindField(name); }

    // ------------------------------------------------------------ values
    QVariant coerceFor(const TField *f, const QVariant &v) const
    {
        QVariant c = dbvalues::Coerce(v, f->type_);
        if (f->def_.size > 0 && dbvalues::StorageOf(f->type_) == Storage::Text) {
            const QString s = c.toString();
            if (s.size() > f->def_.size)
                c = QVariant(s.left(f->def_.size));
        }
        return c;
    }

    QVariant valueAt(const Ctx &ctx, const TField *f)
    {
        switch (f->def_.kind) {
        case fkData:
            if (ctx.kind == Ctx::Buffer)
                return buffer.value(f->slot_);
            if (ctx.kind == Ctx::Row)
                return columns[size_t(f->slot_)].value(ctx.row);
            return QVariant();
        case fkCalculated:
            if (ctx.kind == Ctx::Buffer)
                return bufferCalc.value(f->slot_);
            if (ctx.kind == Ctx::Row) {
                ensureCalc(ctx.row);
                if (const auto it = calcCache.constFind(ctx.row); it != calcCache.cend())
                    return it->values.value(f->slot_);
            }
            return QVariant();
        case fkLookup:
            return lookupValue(ctx, f);
        }
        return QVariant();
    }

    QVariant lookupValue(const Ctx &ctx, const TField *f)
    {
        TDataSet *source = f->lookupDataSet_;
        if (ctx.kind == Ctx::None || !source || !source->Active())
            return QVariant();
        QVariantList keys;
        for (const QString &name : splitNames(f->def_.keyFields)) {
            TField *key = findField(name);
            if (!key)
                error(QStringLiteral("Field '%1' not found").arg(name));
            if (key == f)
                error(QStringLiteral("Field '%1' cannot look itself up").arg(f->def_.name));
            const QVariant v = valueAt(ctx, key);
            if (v.isNull())
                return QVariant();
            keys << v;
        }
        const QVariant found = source->Lookup(f->def_.lookupKeyFields, keys.size() == 1 ? keys[0] : QVariant(keys),
                                              f->def_.lookupResultField);
        QVariant out;
        return dbvalues::TryCoerce(found, f->type_, out) ? out : QVariant();
    }

    void assign(TField *f, const QVariant &value)
    {
        if (inCalc) {
            if (f->def_.kind != fkCalculated)
                error(QStringLiteral("Field '%1' cannot be modified").arg(f->def_.name));
            const QVariant v = coerceFor(f, value);
            if (calcCtx.kind == Ctx::Buffer) {
                bufferCalc[f->slot_] = v;
            } else if (calcCtx.kind == Ctx::Row && calcCtx.row < rowCount) {
                QVariantList &values = calcCache[calcCtx.row].values;
                if (values.size() < qsizetype(calcFields.size()))
                    values.resize(qsizetype(calcFields.size()));
                values[f->slot_] = v;
            }
            return;
        }
        if (!editing())
            error(QStringLiteral("Dataset not in edit or insert mode"));
        if (f->def_.kind == fkLookup)
            error(QStringLiteral("Field '%1' cannot be modified").arg(f->def_.name));
        const QVariant v = coerceFor(f, value);
        if (f->def_.kind == fkCalculated) {
            bufferCalc[f->slot_] = v;
            emitRow(currentRow());
            return;
        }
        buffer[f->slot_] = v;
        modified = true;
        if (autoCalc)
            compute({Ctx::Buffer, -1});
        emitRow(currentRow());
    }

    // ------------------------------------------------------------ calculated fields
    bool calcValid(int row) const
    {
        const auto it = calcCache.constFind(row);
        return it != calcCache.cend() && it->valid;
    }

    void ensureCalc(int row)
    {
        if (calcFields.empty() || row >= rowCount || calcValid(row))
            return;
        compute({Ctx::Row, row});
    }

    // Runs OnCalcFields for the row of ctx, which reads and writes that row.
    void compute(const Ctx &ctx)
    {
        if (calcFields.empty() || !q->OnCalcFields)
            return;
        if (inCalc && calcCtx == ctx)
            return;
        const auto handler = q->OnCalcFields;
        const QVariantList fresh(qsizetype(calcFields.size()));
        if (ctx.kind == Ctx::Buffer)
            bufferCalc = fresh;
        else
            calcCache[ctx.row] = {fresh, false};
        const bool wasInCalc = inCalc;
        const Ctx previous = calcCtx;
        const quint64 gen = generation;
        inCalc = true;
        calcCtx = ctx;
        try {
            handler(q);
        } catch (...) {
            inCalc = wasInCalc;
            calcCtx = previous;
            throw;
        }
        inCalc = wasInCalc;
        calcCtx = previous;
        // Unless the rows changed or were forgotten meanwhile.
        if (ctx.kind == Ctx::Row && gen == generation)
            if (const auto it = calcCache.find(ctx.row); it != calcCache.end())
                it->valid = true;
    }

    void forgetCalc() { calcCache.clear(); }

    // ------------------------------------------------------------ cursor
    // The cursor is on its row (or none): compute the row, tell the
    // controls, raise AfterScroll.
    void arrive()
    {
        if (cursor >= 0)
            compute({Ctx::Row, visible[size_t(cursor)]});
        emitScrolled();
        if (cursor >= 0 && q->AfterScroll) {
            const auto handler = q->AfterScroll;
            handler(q);
        }
    }

    void checkBrowseMode()
    {
        if (editing()) {
            if (modified)
                post();
            else
                cancel();
        }
    }

    // The visible position of a physical row, or -1.
    int positionOf(int row) const
    {
        const auto it = std::lower_bound(visible.begin(), visible.end(), row);
        return it != visible.end() && *it == row ? int(it - visible.begin()) : -1;
    }

    std::vector<int> selectRows()
    {
        if (!filter) {
            std::vector<int> all(static_cast<size_t>(rowCount));
            std::iota(all.begin(), all.end(), 0);
            return all;
        }
        return filter->Select(columns, rowCount);
    }

    // The first visible row whose fields equal the values; -1 when none.
    int find(const QString &keyFields, const QVariant &keyValues)
    {
        const QStringList names = splitNames(keyFields);
        if (names.isEmpty())
            error(QStringLiteral("No key fields given"));
        QVariantList values;
        if (names.size() == 1) {
            values << (keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1
                           ? keyValues.toList().constFirst()
                           : keyValues);
        } else {
            values = keyValues.toList();
            if (values.size() != names.size())
                error(QStringLiteral("%1 values given for the %2 fields '%3'")
                          .arg(values.size())
                          .arg(names.size())
                          .arg(keyFields));
        }
        std::vector<const TField *> keys;
        for (int i = 0; i < names.size(); ++i) {
            const TField *f = q->FieldByName(names[i]);
            QVariant v;
            if (!dbvalues::TryCoerce(values[i], f->type_, v))
                return -1;  // no row holds a value of another type
            values[i] = v;
            keys.push_back(f);
        }
        if (!active() || visible.empty())
            return -1;
        const auto matches = [&](int row, size_t from) {
            for (size_t k = from; k < keys.size(); ++k) {
                const QVariant v = valueAt({Ctx::Row, row}, keys[k]);
                if (v.isNull() != values[qsizetype(k)].isNull() || (!v.isNull() && v != values[qsizetype(k)]))
                    return false;
            }
            return true;
        };
        if (keys[0]->def_.kind == fkData) {
            for (int row : columns[size_t(keys[0]->slot_)].rowsEqual(values[0])) {
                const int pos = positionOf(row);
                if (pos >= 0 && matches(row, 1))
                    return pos;
            }
            return -1;
        }
        for (size_t pos = 0; pos < visible.size(); ++pos)
            if (matches(visible[pos], 0))
                return int(pos);
        return -1;
    }

    // ------------------------------------------------------------ filter
    // The fields a filter may name, made once per open.
    static dbfilter::Fields filterFieldsOf(const std::vector<TField *> &data, const std::vector<TField *> &all)
    {
        dbfilter::Fields names;
        for (TField *f : data)
            names.addData(f->def_.name, dbfilter::FieldRef{f->slot_, f->type_});
        for (TField *f : all)
            names.addOther(f->def_.name);
        return names;
    }

    std::unique_ptr<dbfilter::Filter> compileFilter(const QString &text, const dbfilter::Fields &names) const
    {
        if (text.trimmed().isEmpty())
            return nullptr;
        try {
            return dbfilter::Filter::Compile(text, names);
        } catch (const dbfilter::FilterError &e) {
            error(QStringLiteral("Invalid filter expression \"%1\": %2").arg(text, e.reason));
        }
    }

    void applyFilter(std::unique_ptr<dbfilter::Filter> f)
    {
        filter = std::move(f);
        visible = selectRows();
        forgetCalc();
        cursor = visible.empty() ? -1 : 0;
        bof = true;
        eof = visible.empty();
        emitRows();
        arrive();
    }

    // ------------------------------------------------------------ open, close
    // Refuses an answer whose columns do not each hold rowCount values of a
    // type it names.
    void checkAnswer(const DataPacket &packet) const
    {
        if (packet.rowCount < 0)
            error(QStringLiteral("The answer has %1 rows").arg(packet.rowCount));
        if (qsizetype(packet.values.size()) != packet.columns.size())
            error(QStringLiteral("The answer has %1 columns and values for %2")
                      .arg(packet.columns.size())
                      .arg(packet.values.size()));
        for (qsizetype c = 0; c < packet.columns.size(); ++c) {
            const ColumnData &col = packet.columns[c];
            const Column &values = packet.values[size_t(c)];
            if (col.type <= ftUnknown || col.type > kLastFieldType)
                error(QStringLiteral("Column '%1' of the answer has an unknown type (%2)")
                          .arg(col.name)
                          .arg(int(col.type)));
            if (values.type() != col.type)
                error(QStringLiteral("Column '%1' of the answer holds values of another type than its own")
                          .arg(col.name));
            if (values.size() != packet.rowCount)
                error(QStringLiteral("Column '%1' of the answer has %2 values for %3 rows")
                          .arg(col.name)
                          .arg(values.size())
                          .arg(packet.rowCount));
        }
    }

    // The values of data field k in the field's type: the packet's column
    // itself when nothing else reads it and it holds them alike, otherwise a
    // copy or each value converted.
    Column takeColumn(DataPacket &packet, const std::vector<int> &source, size_t k, const TField &f) const
    {
        const int c = source[k];
        Column &from = packet.values[size_t(c)];
        if (Column::HeldAlike(from.type(), f.type_)) {
            Column column = std::count(source.begin(), source.end(), c) == 1 ? std::move(from) : Column(from);
            column.setType(f.type_);
            return column;
        }
        Column column(f.type_);
        column.reserve(from.size());
        QVariant converted;
        for (int r = 0; r < from.size(); ++r) {
            const QVariant raw = from.value(r);
            if (!dbvalues::TryCoerce(raw, f.type_, converted)) {
                try {
                    dbvalues::Coerce(raw, f.type_);
                } catch (const EConvertError &e) {
                    error(QStringLiteral("Field '%1': %2").arg(f.def_.name, e.Message()));
                }
            }
            column.append(converted);
        }
        return column;
    }

    void open()
    {
        if (active())
            return;
        DataPacket packet = q->InternalFetch();
        checkAnswer(packet);

        std::vector<std::unique_ptr<TField>> made;
        std::vector<TField *> order, data;
        std::vector<int> source;  // the packet column of each data field
        const auto columnOf = [&](const QString &name) {
            for (qsizetype c = 0; c < packet.columns.size(); ++c)
                if (sameName(packet.columns[c].name, name))
                    return int(c);
            return -1;
        };
        if (!persistent.empty()) {
            for (TField *f : fields.fields_)
                order.push_back(f);
            for (TField *f : persistentData) {
                const int c = columnOf(f->def_.name);
                if (c < 0)
                    error(QStringLiteral("Field '%1' not found").arg(f->def_.name));
                if (f->def_.type == ftUnknown)
                    f->type_ = packet.columns[c].type;
                data.push_back(f);
                source.push_back(c);
            }
        } else {
            for (qsizetype c = 0; c < packet.columns.size(); ++c) {
                const ColumnData &col = packet.columns[c];
                TFieldDef def;
                def.name = col.name;
                def.type = col.type;
                def.size = col.size;
                def.fixedChar = def.type == ftFixedChar;
                made.push_back(q->makeField(def, int(c)));
                made.back()->slot_ = int(c);
                order.push_back(made.back().get());
                data.push_back(made.back().get());
                source.push_back(int(c));
            }
        }

        std::vector<Column> loaded;
        loaded.reserve(data.size());
        for (size_t k = 0; k < data.size(); ++k)
            loaded.push_back(takeColumn(packet, source, k, *data[k]));
        dbfilter::Fields names = filterFieldsOf(data, order);
        std::unique_ptr<dbfilter::Filter> f = filtered ? compileFilter(filterText, names) : nullptr;

        dynamic = std::move(made);
        fields.fields_ = order;
        dataFields = data;
        columns = std::move(loaded);
        filterFields = std::move(names);
        rowCount = packet.rowCount;
        packet = DataPacket();
        filter = std::move(f);
        forgetCalc();
        visible = selectRows();
        cursor = visible.empty() ? -1 : 0;
        bof = true;
        eof = visible.empty();
        state = dsBrowse;
        ++generation;
        emitActive();
        emitState();
        emitRows();
        arrive();
    }

    void close()
    {
        if (!active())
            return;
        state = dsInactive;
        buffer.clear();
        bufferCalc.clear();
        modified = false;
        columns.clear();
        rowCount = 0;
        visible.clear();
        cursor = -1;
        bof = eof = true;
        calcCache.clear();
        filter.reset();
        filterFields = dbfilter::Fields();
        ++generation;
        const auto dead = std::move(dynamic);
        dynamic.clear();
        if (!dead.empty()) {
            fields.fields_.clear();
            for (const auto &f : persistent)
                fields.fields_.push_back(f.get());
        }
        dataFields = persistentData;
        emitActive();
        emitState();
        emitRows();
        emitScrolled();
    }

    // ------------------------------------------------------------ changes
    UpdateRequest request(UpdateKind kind) const
    {
        UpdateRequest r;
        r.kind = kind;
        const int row = kind == UpdateKind::Insert ? -1 : visible[size_t(cursor)];
        const bool anyKey = std::any_of(dataFields.begin(), dataFields.end(),
                                        [](const TField *f) { return f->def_.providerFlags.testFlag(pfInKey); });
        bool identified = false;
        for (const TField *f : dataFields) {
            FieldUpdate u;
            u.name = f->def_.name;
            u.type = f->type_;
            u.inWhere = f->def_.providerFlags.testFlag(pfInWhere);
            u.inUpdate = f->def_.providerFlags.testFlag(pfInUpdate);
            u.inKey = anyKey ? f->def_.providerFlags.testFlag(pfInKey) : u.inWhere;
            identified = identified || u.inKey;
            if (kind != UpdateKind::Insert)
                u.oldValue = columns[size_t(f->slot_)].value(row);
            if (kind != UpdateKind::Delete)
                u.newValue = buffer.value(f->slot_);
            r.fields.append(u);
        }
        if (kind != UpdateKind::Insert && !identified)
            error(QStringLiteral("No key fields identify the row"));
        return r;
    }

    void append()
    {
        checkActive();
        checkBrowseMode();
        cursorBeforeAppend = cursor;
        buffer = QVariantList(qsizetype(dataFields.size()));
        bufferCalc = QVariantList(qsizetype(calcFields.size()));
        modified = false;
        state = dsInsert;
        bof = false;
        eof = true;
        emitState();
        emitRows();
        if (q->OnNewRecord) {
            const auto handler = q->OnNewRecord;
            try {
                handler(q);
            } catch (...) {
                dropInsert();
                emitState();
                emitRows();
                emitScrolled();
                throw;
            }
        }
        modified = false;
        compute({Ctx::Buffer, -1});
        emitScrolled();
        if (q->AfterScroll) {
            const auto handler = q->AfterScroll;
            handler(q);
        }
    }

    void edit()
    {
        checkActive();
        if (editing())
            return;
        if (cursor < 0)
            error(QStringLiteral("Cannot edit an empty dataset"));
        const int row = visible[size_t(cursor)];
        buffer = QVariantList(qsizetype(dataFields.size()));
        for (size_t k = 0; k < dataFields.size(); ++k)
            buffer[qsizetype(k)] = columns[k].value(row);
        bufferCalc = QVariantList(qsizetype(calcFields.size()));
        if (!calcFields.empty() && calcValid(row))
            bufferCalc = calcCache.value(row).values;
        modified = false;
        state = dsEdit;
        compute({Ctx::Buffer, -1});
        emitState();
    }

    // Leaves insert state without events; the cursor goes back where Append found it.
    void dropInsert()
    {
        state = dsBrowse;
        buffer.clear();
        bufferCalc.clear();
        modified = false;
        cursor = std::min(cursorBeforeAppend, int(visible.size()) - 1);
        bof = cursor <= 0;
        eof = visible.empty();
    }

    void cancel()
    {
        if (state == dsEdit) {
            state = dsBrowse;
            buffer.clear();
            bufferCalc.clear();
            modified = false;
            emitState();
            emitRow(cursor);
        } else if (state == dsInsert) {
            dropInsert();
            emitState();
            emitRows();
            arrive();
        }
    }

    void post()
    {
        checkActive();
        if (!editing())
            error(QStringLiteral("Dataset not in edit or insert mode"));
        for (const TField *f : dataFields)
            if (f->def_.required && buffer.value(f->slot_).isNull())
                error(QStringLiteral("Field '%1' must have a value").arg(f->def_.name));
        const bool inserting = state == dsInsert;
        if (q->AppliesUpdates()) {
            const UpdateRequest r = request(inserting ? UpdateKind::Insert : UpdateKind::Modify);
            try {
                q->InternalApply(r);
            } catch (...) {
                refused(std::current_exception(), inserting);
            }
        }
        if (inserting)
            keepInsert();
        else
            keepEdit();
    }

    [[noreturn]] void refused(const std::exception_ptr &e, bool inserting)
    {
        if (inserting) {
            dropInsert();
            emitState();
            emitRows();
            try {
                arrive();
            } catch (...) {
                throw EDatabaseError(messageOf(e) + u'\n' + messageOf(std::current_exception()));
            }
        } else {
            state = dsBrowse;
            buffer.clear();
            bufferCalc.clear();
            modified = false;
            emitState();
            emitRow(cursor);
        }
        rethrowAsDatabaseError(e);
    }

    void keepInsert()
    {
        const int row = rowCount;
        for (size_t k = 0; k < columns.size(); ++k)
            columns[k].append(buffer.value(qsizetype(k)));
        ++rowCount;
        ++generation;
        state = dsBrowse;
        buffer.clear();
        bufferCalc.clear();
        modified = false;
        if (!filter || filter->Passes(columns, row)) {
            visible.push_back(row);
            cursor = int(visible.size()) - 1;
            bof = false;
            eof = false;
            compute({Ctx::Row, row});
            emitState();
            emitRows();
            emitScrolled();
            return;
        }
        cursor = std::min(cursorBeforeAppend, int(visible.size()) - 1);
        bof = cursor <= 0;
        eof = visible.empty();
        emitState();
        emitRows();
        arrive();
    }

    void keepEdit()
    {
        const int row = visible[size_t(cursor)];
        for (size_t k = 0; k < columns.size(); ++k) {
            const QVariant &v = buffer.at(qsizetype(k));
            const QVariant old = columns[k].value(row);
            if (v.isNull() != old.isNull() || v != old)
                columns[k].set(row, v);
        }
        calcCache.remove(row);
        state = dsBrowse;
        buffer.clear();
        bufferCalc.clear();
        modified = false;
        if (!filter || filter->Passes(columns, row)) {
            compute({Ctx::Row, row});
            emitState();
            emitRow(cursor);
            return;
        }
        visible.erase(visible.begin() + cursor);
        const bool wasLast = cursor >= int(visible.size());
        cursor = std::min(cursor, int(visible.size()) - 1);
        bof = visible.empty();
        eof = visible.empty() || wasLast;
        emitState();
        emitRows();
        arrive();
    }

    void remove()
    {
        checkActive();
        if (state == dsInsert) {
            cancel();
            return;
        }
        if (cursor < 0)
            error(QStringLiteral("Cannot delete from an empty dataset"));
        if (q->AppliesUpdates()) {
            const UpdateRequest r = request(UpdateKind::Delete);
            try {
                q->InternalApply(r);
            } catch (...) {
                rethrowAsDatabaseError(std::current_exception());
            }
        }
        if (state == dsEdit) {
            buffer.clear();
            bufferCalc.clear();
            modified = false;
        }
        state = dsBrowse;
        const int row = visible[size_t(cursor)];
        for (Column &c : columns)
            c.removeAt(row);
        --rowCount;
        ++generation;
        if (!calcCache.isEmpty()) {
            // The rows after it move up by one.
            QHash<int, Calculated> kept;
            for (auto it = calcCache.cbegin(); it != calcCache.cend(); ++it)
                if (it.key() != row)
                    kept.insert(it.key() > row ? it.key() - 1 : it.key(), *it);
            calcCache = std::move(kept);
        }
        const bool wasLast = cursor == int(visible.size()) - 1;
        visible.erase(visible.begin() + cursor);
        for (size_t k = size_t(cursor); k < visible.size(); ++k)
            --visible[k];
        cursor = std::min(cursor, int(visible.size()) - 1);
        bof = visible.empty();
        eof = visible.empty() || wasLast;
        emitState();
        emitRows();
        arrive();
    }

    // ------------------------------------------------------------ moves
    void moveTo(int position, bool atBof, bool atEof)
    {
        cursor = position;
        bof = atBof;
        eof = atEof;
        arrive();
    }
};

// ---------------------------------------------------------------- TField

TField::TField(TDataSet *dataSet, TFieldDef def, TFieldType type, int index)
    : dataSet_(dataSet), def_(std::move(def)), type_(type), index_(index), lookupDataSet_(def_.lookupDataSet)
{
}

QString TField::DisplayLabel() const
{
    return def_.displayLabel.isEmpty() ? def_.name : def_.displayLabel;
}

int TField::DisplayWidth() const
{
    if (def_.displayWidth > 0)
        return def_.displayWidth;
    switch (type_) {
    case ftSmallint:
        return 6;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 20;
    case ftFloat:
        return 15;
    case ftBoolean:
        return 5;
    case ftDateTime:
        return 19;
    case ftBlob:
    case ftGraphic:
        return 10;
    case ftUnknown:
    case ftString:
    case ftFixedChar:
        break;
    }
    return def_.size > 0 ? def_.size : 20;
}

bool TField::IsNull() const
{
    return Value().isNull();
}

QVariant TField::Value() const
{
    TDataSet::Impl &d = *dataSet_->d;
    return d.valueAt(d.readCtx(), this);
}

void TField::SetValue(const QVariant &value)
{
    dataSet_->d->assign(this, value);
}

int32_t TField::AsInteger() const
{
    return int32_t(AsLargeInt());
}

void TField::SetAsInteger(int32_t value)
{
    SetValue(QVariant(int(value)));
}

int64_t TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (dbvalues::StorageOf(type_)) {
    case Storage::Int:
        return v.toLongLong();
    case Storage::Float:
        return std::llround(v.toDouble());
    case Storage::Text:
        return dbvalues::Coerce(v, ftLargeint).toLongLong();
    case Storage::DateTime:
    case Storage::Bytes:
        break;
    }
    dataSet_->DatabaseError(QStringLiteral("Field '%1' cannot be read as an integer").arg(def_.name));
}

void TField::SetAsLargeInt(int64_t value)
{
    SetValue(QVariant(qlonglong(value)));
}

QString TField::AsString() const
{
    return dbvalues::ToText(Value());
}

void TField::SetAsString(const QString &value)
{
    SetValue(QVariant(value));
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    if (dbvalues::StorageOf(type_) == Storage::DateTime || dbvalues::StorageOf(type_) == Storage::Text)
        return dbvalues::Coerce(v, ftDateTime).toDateTime();
    dataSet_->DatabaseError(QStringLiteral("Field '%1' cannot be read as a date and time").arg(def_.name));
}

void TField::SetAsDateTime(const QDateTime &value)
{
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    return v.isNull() ? 0.0 : dbvalues::Coerce(v, ftFloat).toDouble();
}

void TField::SetAsFloat(double value)
{
    SetValue(QVariant(value));
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    return !v.isNull() && dbvalues::Coerce(v, ftBoolean).toBool();
}

void TField::SetAsBoolean(bool value)
{
    SetValue(QVariant(value));
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void TField::SetAsBytes(const QByteArray &value)
{
    SetValue(QVariant(value));
}

QString TField::DisplayText() const
{
    return FormatValue(Value());
}

QString TField::FormatValue(const QVariant &value) const
{
    if (value.isNull())
        return QString();
    const QLocale locale;
    switch (type_) {
    case ftFloat:
        return locale.toString(value.toDouble(), 'g', 15);
    case ftDateTime: {
        const QDateTime dt = value.toDateTime();
        const QString date = locale.toString(dt.date(), QLocale::ShortFormat);
        return dt.time() == QTime(0, 0) ? date : date + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case ftBlob:
        return QStringLiteral("(BLOB)");
    case ftGraphic:
        return QStringLiteral("(GRAPHIC)");
    default:
        break;
    }
    return dbvalues::ToText(value);
}

// ---------------------------------------------------------------- TFields

TField *TFields::operator[](int index) const
{
    CheckListIndex(index, Count());
    return fields_[size_t(index)];
}

TField *TFields::FindField(const QString &name) const
{
    for (TField *f : fields_)
        if (sameName(f->FieldName(), name))
            return f;
    return nullptr;
}

// ---------------------------------------------------------------- TParam

TParam::TParam(QString name, TFieldType type, TParamType paramType)
    : name_(std::move(name)), type_(type), paramType_(paramType)
{
}

void TParam::SetDataType(TFieldType type)
{
    type_ = type;
    QVariant v;
    value_ = dbvalues::TryCoerce(value_, type, v) ? v : QVariant();
}

void TParam::SetValue(const QVariant &value)
{
    if (value.isNull()) {
        value_ = QVariant();
        return;
    }
    if (type_ == ftUnknown)
        type_ = dbvalues::TypeOfValue(value);
    value_ = dbvalues::Coerce(value, type_);
}

int16_t TParam::AsSmallInt() const
{
    return int16_t(AsInteger());
}

void TParam::SetAsSmallInt(int16_t value)
{
    type_ = ftSmallint;
    value_ = QVariant(int(value));
}

int32_t TParam::AsInteger() const
{
    return value_.isNull() ? 0 : int32_t(dbvalues::Coerce(value_, ftLargeint).toLongLong());
}

void TParam::SetAsInteger(int32_t value)
{
    type_ = ftInteger;
    value_ = QVariant(int(value));
}

int64_t TParam::AsLargeInt() const
{
    return value_.isNull() ? 0 : dbvalues::Coerce(value_, ftLargeint).toLongLong();
}

void TParam::SetAsLargeInt(int64_t value)
{
    type_ = ftLargeint;
    value_ = QVariant(qlonglong(value));
}

QString TParam::AsString() const
{
    return dbvalues::ToText(value_);
}

void TParam::SetAsString(const QString &value)
{
    type_ = ftString;
    value_ = QVariant(value);
}

QDateTime TParam::AsDateTime() const
{
    return value_.isNull() ? QDateTime() : dbvalues::Coerce(value_, ftDateTime).toDateTime();
}

void TParam::SetAsDateTime(const QDateTime &value)
{
    type_ = ftDateTime;
    value_ = value.isValid() ? QVariant(value) : QVariant();
}

double TParam::AsFloat() const
{
    return value_.isNull() ? 0.0 : dbvalues::Coerce(value_, ftFloat).toDouble();
}

void TParam::SetAsFloat(double value)
{
    type_ = ftFloat;
    value_ = QVariant(value);
}

bool TParam::AsBoolean() const
{
    return !value_.isNull() && dbvalues::Coerce(value_, ftBoolean).toBool();
}

void TParam::SetAsBoolean(bool value)
{
    type_ = ftBoolean;
    value_ = QVariant(value);
}

void TParam::SetText(const QString &text)
{
    if (type_ == ftUnknown)
        type_ = ftString;
    if (text.isEmpty() && dbvalues::StorageOf(type_) != Storage::Text) {
        value_ = QVariant();
        return;
    }
    value_ = dbvalues::Coerce(QVariant(text), type_);
}

// ---------------------------------------------------------------- TParams

TParam &TParams::operator[](int index)
{
    CheckListIndex(index, Count());
    return *items_[size_t(index)];
}

const TParam &TParams::operator[](int index) const
{
    return const_cast<TParams &>(*this)[index];
}

TParam *TParams::FindParam(const QString &name)
{
    for (const auto &p : items_)
        if (sameName(p->Name(), name))
            return p.get();
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name)
{
    if (TParam *p = FindParam(name))
        return *p;
    const QString owner = ownerName(owner_);
    throw EDatabaseError((owner.isEmpty() ? QString() : owner + QStringLiteral(": "))
                         + QStringLiteral("Parameter '%1' not found").arg(name));
}

TParam &TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    TParam *p = FindParam(name);
    if (!p) {
        items_.push_back(std::make_unique<TParam>(name, type, paramType));
        return *items_.back();
    }
    p->SetDataType(type);
    p->SetParamType(paramType);
    return *p;
}

void TParams::Assign(const QStringList &names)
{
    // Each name keeps the first parameter of its name, with its type and value.
    QHash<QString, size_t> kept;
    kept.reserve(qsizetype(items_.size()));
    for (size_t i = 0; i < items_.size(); ++i) {
        const QString key = SqlParamKey(items_[i]->Name());
        if (!kept.contains(key))
            kept.insert(key, i);
    }
    std::vector<std::unique_ptr<TParam>> next;
    next.reserve(size_t(names.size()));
    for (const QString &name : names) {
        const auto it = kept.constFind(SqlParamKey(name));
        if (it != kept.constEnd() && items_[*it]) {
            next.push_back(std::move(items_[*it]));
            next.back()->name_ = name;
        } else {
            next.push_back(std::make_unique<TParam>(name, ftUnknown, ptInput));
        }
    }
    items_ = std::move(next);
}

QVector<ParamData> TParams::Data() const
{
    QVector<ParamData> out;
    out.reserve(Count());
    for (const auto &p : items_)
        out.append(p->Data());
    return out;
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

TDataSet::~TDataSet() = default;

std::unique_ptr<TField> TDataSet::makeField(const TFieldDef &def, int index)
{
    return std::unique_ptr<TField>(new TField(this, def, def.type, index));
}

QVector<TField *> TDataSet::DefineFields(const QVector<TFieldDef> &defs)
{
    if (d->active())
        DatabaseError(QStringLiteral("Cannot define the fields of an open dataset"));
    for (qsizetype i = 0; i < defs.size(); ++i) {
        const TFieldDef &def = defs[i];
        if (def.name.trimmed().isEmpty())
            DatabaseError(QStringLiteral("A field needs a name"));
        bool twice = d->findField(def.name) != nullptr;
        for (qsizetype j = 0; j < i; ++j)
            twice = twice || sameName(defs[j].name, def.name);
        if (twice)
            DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(def.name));
        if (def.kind == fkLookup
            && (def.keyFields.isEmpty() || def.lookupKeyFields.isEmpty() || def.lookupResultField.isEmpty()))
            DatabaseError(QStringLiteral("Lookup field '%1' needs key fields, lookup key fields and a result field")
                              .arg(def.name));
    }
    QVector<TField *> made;
    for (TFieldDef def : defs) {
        if (def.kind != fkData && def.type == ftUnknown)
            def.type = ftString;
        if (def.type == ftFixedChar)
            def.fixedChar = true;
        auto field = makeField(def, int(d->fields.fields_.size()));
        TField *f = field.get();
        if (def.kind == fkData) {
            f->slot_ = int(d->persistentData.size());
            d->persistentData.push_back(f);
        } else if (def.kind == fkCalculated) {
            f->slot_ = int(d->calcFields.size());
            d->calcFields.push_back(f);
        }
        d->persistent.push_back(std::move(field));
        d->fields.fields_.push_back(f);
        made.append(f);
    }
    d->dataFields = d->persistentData;
    return made;
}

const TFields &TDataSet::Fields() const
{
    return d->fields;
}

TField *TDataSet::FindField(const QString &name) const
{
    return d->findField(name);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = d->findField(name))
        return f;
    DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

void TDataSet::Open()
{
    d->open();
}

void TDataSet::Close()
{
    d->close();
}

bool TDataSet::Active() const
{
    return d->active();
}

TDataSetState TDataSet::State() const
{
    return d->state;
}

void TDataSet::First()
{
    d->checkActive();
    d->checkBrowseMode();
    d->moveTo(d->visible.empty() ? -1 : 0, true, d->visible.empty());
}

void TDataSet::Next()
{
    d->checkActive();
    d->checkBrowseMode();
    if (d->cursor >= 0 && d->cursor + 1 < int(d->visible.size()))
        d->moveTo(d->cursor + 1, false, false);
    else
        d->eof = true;
}

void TDataSet::Prior()
{
    d->checkActive();
    d->checkBrowseMode();
    if (d->cursor > 0)
        d->moveTo(d->cursor - 1, false, false);
    else
        d->bof = true;
}

void TDataSet::Last()
{
    d->checkActive();
    d->checkBrowseMode();
    d->moveTo(int(d->visible.size()) - 1, d->visible.empty(), true);
}

bool TDataSet::Eof() const
{
    return d->eof;
}

bool TDataSet::Bof() const
{
    return d->bof;
}

int TDataSet::RecNo() const
{
    return d->currentRow() + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    d->checkActive();
    d->checkBrowseMode();
    if (recNo < 1 || recNo > int(d->visible.size()))
        DatabaseError(QStringLiteral("Record number %1 out of range").arg(recNo));
    d->moveTo(recNo - 1, false, false);
}

int TDataSet::RecordCount() const
{
    return int(d->visible.size());
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues)
{
    d->checkActive();
    d->checkBrowseMode();
    const int pos = d->find(keyFields, keyValues);
    if (pos < 0)
        return false;
    d->moveTo(pos, false, false);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultField)
{
    TField *result = FieldByName(resultField);
    const int pos = d->find(keyFields, keyValues);
    if (pos < 0)
        return QVariant();
    return RowValue(pos, result);
}

void TDataSet::Append()
{
    d->append();
}

void TDataSet::Edit()
{
    d->edit();
}

void TDataSet::Post()
{
    d->post();
}

void TDataSet::Cancel()
{
    d->cancel();
}

void TDataSet::Delete()
{
    d->remove();
}

void TDataSet::CheckBrowseMode()
{
    d->checkActive();
    d->checkBrowseMode();
}

bool TDataSet::Modified() const
{
    return d->modified;
}

bool TDataSet::AutoCalcFields() const
{
    return d->autoCalc;
}

void TDataSet::SetAutoCalcFields(bool on)
{
    d->autoCalc = on;
}

const QString &TDataSet::Filter() const
{
    return d->filterText;
}

void TDataSet::SetFilter(const QString &filter)
{
    if (d->active() && d->filtered) {
        d->checkBrowseMode();
        auto compiled = d->compileFilter(filter, d->filterFields);
        d->filterText = filter;
        d->applyFilter(std::move(compiled));
        return;
    }
    d->filterText = filter;
}

bool TDataSet::Filtered() const
{
    return d->filtered;
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == d->filtered)
        return;
    if (d->active()) {
        d->checkBrowseMode();
        auto compiled = filtered ? d->compileFilter(d->filterText, d->filterFields) : nullptr;
        d->filtered = filtered;
        d->applyFilter(std::move(compiled));
        return;
    }
    d->filtered = filtered;
}

void TDataSet::DisableControls()
{
    ++d->controlsDisabled;
}

void TDataSet::EnableControls()
{
    if (d->controlsDisabled == 0 || --d->controlsDisabled > 0)
        return;
    emit activeChanged(d->active());
    emit stateChanged();
    emit rowsChanged();
    emit scrolled();
}

bool TDataSet::ControlsDisabled() const
{
    return d->controlsDisabled > 0;
}

int TDataSet::RowCount() const
{
    if (!d->active())
        return 0;
    return int(d->visible.size()) + (d->state == dsInsert ? 1 : 0);
}

int TDataSet::CurrentRow() const
{
    return d->currentRow();
}

QVariant TDataSet::RowValue(int row, const TField *field)
{
    if (!field || field->DataSet() != this)
        DatabaseError(QStringLiteral("Field '%1' is not a field of this dataset").arg(field ? field->FieldName() : QString()));
    if (row < 0 || row >= RowCount())
        DatabaseError(QStringLiteral("Row %1 out of range").arg(row));
    return d->valueAt(d->rowCtx(row), field);
}

void TDataSet::checkRows(const TField *field, int first, int count) const
{
    if (!field || field->DataSet() != this)
        DatabaseError(QStringLiteral("Field '%1' is not a field of this dataset").arg(field ? field->FieldName() : QString()));
    if (first < 0 || first >= RowCount())
        DatabaseError(QStringLiteral("Row %1 out of range").arg(first));
    if (first + count > RowCount())
        DatabaseError(QStringLiteral("Row %1 out of range").arg(first + count - 1));
}

// The row an edit or insert shows from its buffer, or -1.
static int bufferRowOf(TDataSetState state, int cursor, int visibleRows)
{
    return state == dsInsert ? visibleRows : state == dsEdit ? cursor : -1;
}

void TDataSet::RowIntegers(const TField *field, int first, int count, int32_t *out)
{
    if (count <= 0)
        return;
    checkRows(field, first, count);
    const dbstore::Column *c = field->def_.kind == fkData ? &d->columns[size_t(field->slot_)] : nullptr;
    const int buffered = bufferRowOf(d->state, d->cursor, int(d->visible.size()));
    const int *physical = d->visible.data();
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        if (c && c->storage() == Storage::Int && row != buffered) {
            const int r = physical[row];
            out[i] = c->isNull(r) ? 0 : int32_t(c->intAt(r));
        } else {
            out[i] = d->valueAt(d->rowCtx(row), field).toInt();
        }
    }
}

void TDataSet::RowStrings(const TField *field, int first, int count, QString *out)
{
    if (count <= 0)
        return;
    checkRows(field, first, count);
    const dbstore::Column *c = field->def_.kind == fkData ? &d->columns[size_t(field->slot_)] : nullptr;
    const int buffered = bufferRowOf(d->state, d->cursor, int(d->visible.size()));
    const int *physical = d->visible.data();
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        if (c && c->storage() == Storage::Text && row != buffered) {
            const int r = physical[row];
            out[i] = c->isNull(r) ? QString() : QString(c->textAt(r));
        } else {
            out[i] = d->valueAt(d->rowCtx(row), field).toString();
        }
    }
}

QString TDataSet::RowText(int row, const TField *field)
{
    return field->FormatValue(RowValue(row, field));
}

QString TDataSet::DataSetName() const
{
    return ownerName(this);
}

void TDataSet::DatabaseError(const QString &message) const
{
    throw EDatabaseError(DataSetName() + QStringLiteral(": ") + message);
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(TDataSet *dataSet, QObject *parent) : QObject(parent), dataSet_(dataSet) {}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet_ == dataSet)
        return;
    dataSet_ = dataSet;
    emit dataSetChanged();
}
