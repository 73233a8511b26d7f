// The cursor of a dataset over its visible rows: First, Next, Prior, Last,
// RecNo, Locate and Lookup.

#include "DataSetImpl.h"

#include "DBNames.h"
#include "data/DBValues.h"

#include <algorithm>

// ---------------------------------------------------------------- TDataSet::Impl

void TDataSet::Impl::arrive()
{
    // Computed first, so that listeners and AfterScroll find the calculated fields filled in.
    if (cursor >= 0)
        compute({Ctx::Row, visible[size_t(cursor)]});
    emitScrolled();
    // AfterScroll is skipped when there is no row, but DisableControls does not hold it back.
    if (cursor >= 0 && q->AfterScroll) {
        const auto handler = q->AfterScroll;
        handler(q);
    }
}

void TDataSet::Impl::moveTo(int position, bool atBof, bool atEof)
{
    cursor = position;
    bof = atBof;
    eof = atEof;
    arrive();
}

int TDataSet::Impl::positionOf(int row) const
{
    // The binary search depends on visible being ascending. In {0, 2, 5}, row 2 gives position 1,
    // while row 3 lands on the 5 and gives -1.
    const auto it = std::lower_bound(visible.begin(), visible.end(), row);
    return it != visible.end() && *it == row ? int(it - visible.begin()) : -1;
}

int TDataSet::Impl::find(const QString &keyFields, const QVariant &keyValues)
{
    const QStringList names = dbnames::SplitNames(keyFields);
    if (names.isEmpty())
        error(QStringLiteral("No key fields given"));
    QVariantList values;
    if (names.size() == 1) {
        // A single key field accepts either the bare value or a list holding just that value.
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
        // Conversion to the field's type comes first, so that the comparisons below are between
        // like values.
        if (!dbvalues::TryCoerce(values[i], f->type_, v))
            return -1;  // no row holds a value of another type
        values[i] = v;
        keys.push_back(f);
    }
    // Tested after the names and value counts, so a wrong field name raises even when there are no
    // rows to search.
    if (!active() || visible.empty())
        return -1;
    const auto matches = [&](int row, size_t from) {
        for (size_t k = from; k < keys.size(); ++k) {
            const QVariant v = valueAt({Ctx::Row, row}, keys[k]);
            // A null key matches a null field and nothing else.
            if (v.isNull() != values[qsizetype(k)].isNull() || (!v.isNull() && v != values[qsizetype(k)]))
                return false;
        }
        return true;
    };
    if (keys[0]->def_.kind == fkData) {
        // The column supplies the rows equal to the first key, so matches() starts at key 1. Rows
        // hidden by the filter have no position and are passed over.
        for (int row : columns[size_t(keys[0]->slot_)].rowsEqual(values[0])) {
            const int pos = positionOf(row);
            if (pos >= 0 && matches(row, 1))
                return pos;
        }
        return -1;
    }
    // A calculated or lookup field has no column to search, so its value is worked out for each
    // visible row until one matches.
    for (size_t pos = 0; pos < visible.size(); ++pos)
        if (matches(visible[pos], 0))
            return int(pos);
    return -1;
}

// ---------------------------------------------------------------- TDataSet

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
    // On the last of 3 rows, 2 + 1 < 3 fails: the cursor stays, only eof changes and no scroll is
    // announced. A loop therefore handles the last row before Eof turns true.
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
    // With no visible rows the position comes out as -1, and both ends are flagged.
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
    // Counts from 1, with 0 for a closed or empty dataset. While inserting into 3 visible rows it
    // gives 4, although RecordCount stays 3.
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
    // A failed search leaves the cursor alone, but a pending edit has already been posted or
    // cancelled by then.
    if (pos < 0)
        return false;
    d->moveTo(pos, false, false);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultField)
{
    // Resolved before the search, so an unknown result field raises even if no row would match.
    TField *result = FieldByName(resultField);
    // Unlike Locate, this neither moves the cursor nor ends an edit. The search compares stored
    // rows, not values still in the edit buffer.
    const int pos = d->find(keyFields, keyValues);
    if (pos < 0)
        return QVariant();
    return RowValue(pos, result);
}
