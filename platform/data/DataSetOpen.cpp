// Opening a dataset on a provider's answer (its columns checked, then taken
// over by the fields) and closing it.

#include "DataSetImpl.h"

#include "DBNames.h"
#include "data/DBValues.h"
#include "rtl/Exceptions.h"

#include <algorithm>

using dbstore::Column;

// ---------------------------------------------------------------- TDataSet::Impl

void TDataSet::Impl::checkAnswer(const DataPacket &packet) const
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
            error(
                QStringLiteral("Column '%1' of the answer has an unknown type (%2)").arg(col.name).arg(int(col.type)));
        if (values.type() != col.type)
            error(QStringLiteral("Column '%1' of the answer holds values of another type than its own").arg(col.name));
        if (values.size() != packet.rowCount)
            error(QStringLiteral("Column '%1' of the answer has %2 values for %3 rows")
                      .arg(col.name)
                      .arg(values.size())
                      .arg(packet.rowCount));
    }
}

Column TDataSet::Impl::takeColumn(DataPacket &packet, const std::vector<int> &source, size_t k, const TField &f) const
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

void TDataSet::Impl::open()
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
            if (dbnames::SameName(packet.columns[c].name, name))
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
    fields.assign(order);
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

void TDataSet::Impl::close()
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
        std::vector<TField *> kept;
        for (const auto &f : persistent)
            kept.push_back(f.get());
        fields.assign(std::move(kept));
    }
    dataFields = persistentData;
    emitActive();
    emitState();
    emitRows();
    emitScrolled();
}

// ---------------------------------------------------------------- TDataSet

void TDataSet::Open()
{
    d->open();
}

void TDataSet::Close()
{
    d->close();
}
