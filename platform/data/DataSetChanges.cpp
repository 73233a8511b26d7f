// The changes of a dataset's rows: Append, Edit, Post, Cancel and Delete, each
// posted or deleted row applied (InternalApply) before the dataset keeps it.

#include "DataSetImpl.h"

#include "rtl/Exceptions.h"

#include <algorithm>

using dbstore::Column;

namespace {

QString messageOf(const std::exception_ptr &e)
{
    // Rethrowing is how the type behind an exception_ptr is recovered. Anything not derived from
    // std::exception gets the fixed text below.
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
        // A bare throw passes on the same exception object, so its message and dynamic type
        // survive. The handler stands first because handlers are tried in order.
        throw;
    } catch (const std::exception &x) {
        throw EDatabaseError(ExceptionMessage(x));
    } catch (...) {
        throw EDatabaseError(QStringLiteral("Unknown error"));
    }
}

}

// ---------------------------------------------------------------- TDataSet::Impl

void TDataSet::Impl::checkBrowseMode()
{
    // An untouched Append therefore leaves no row behind. When post() raises, the exception also
    // stops the caller, so the move or change it was about to make does not happen.
    if (editing()) {
        if (modified)
            post();
        else
            cancel();
    }
}

UpdateRequest TDataSet::Impl::request(UpdateKind kind) const
{
    UpdateRequest r;
    r.kind = kind;
    const int row = kind == UpdateKind::Insert ? -1 : visible[size_t(cursor)];
    // Without any pfInKey field, the pfInWhere fields serve as the key. With ID flagged pfInKey
    // and NAME only pfInWhere, just ID gets inKey; if ID loses that flag, NAME gets it.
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
        // Old values come from the stored columns and new ones from the edit buffer. A delete must
        // not read the buffer, which is empty in browse state.
        if (kind != UpdateKind::Insert)
            u.oldValue = columns[size_t(f->slot_)].value(row);
        if (kind != UpdateKind::Delete)
            u.newValue = buffer.value(f->slot_);
        r.fields.append(u);
    }
    // Raised before anything is applied, as a change without a key could not be tied to one row.
    // An insert has no existing row to find.
    if (kind != UpdateKind::Insert && !identified)
        error(QStringLiteral("No key fields identify the row"));
    return r;
}

void TDataSet::Impl::append()
{
    checkActive();
    // This has to run before the cursor is saved, because posting a pending insert can move the
    // cursor to the new row.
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
        // The handler runs from a copy, so it may assign OnNewRecord without destroying the
        // function being executed.
        const auto handler = q->OnNewRecord;
        try {
            handler(q);
        } catch (...) {
            // A handler that raises abandons the new row: the cursor is restored and listeners are
            // told before the exception goes on.
            dropInsert();
            emitState();
            emitRows();
            emitScrolled();
            throw;
        }
    }
    // Values set by OnNewRecord count as defaults, not as edits. If nothing else is entered,
    // checkBrowseMode() cancels the row instead of posting it.
    modified = false;
    // Runs after the handler so that calculated fields see its defaults. The row is -1 because the
    // new record has no physical row yet.
    compute({Ctx::Buffer, -1});
    emitScrolled();
    if (q->AfterScroll) {
        const auto handler = q->AfterScroll;
        handler(q);
    }
}

void TDataSet::Impl::edit()
{
    checkActive();
    // A repeated Edit, or one during an insert, must not reload the buffer over values already
    // entered.
    if (editing())
        return;
    if (cursor < 0)
        error(QStringLiteral("Cannot edit an empty dataset"));
    const int row = visible[size_t(cursor)];
    buffer = QVariantList(qsizetype(dataFields.size()));
    for (size_t k = 0; k < dataFields.size(); ++k)
        buffer[qsizetype(k)] = columns[k].value(row);
    bufferCalc = QVariantList(qsizetype(calcFields.size()));
    // Values that are still valid in the cache seed the buffer before compute() runs on it.
    if (!calcFields.empty() && calcValid(row))
        bufferCalc = calcCache.value(row).values;
    modified = false;
    state = dsEdit;
    compute({Ctx::Buffer, -1});
    emitState();
}

void TDataSet::Impl::toBrowse()
{
    state = dsBrowse;
    buffer.clear();
    bufferCalc.clear();
    modified = false;
}

void TDataSet::Impl::dropInsert()
{
    toBrowse();
    // The saved position is capped at the last visible row. With no rows it becomes -1, which
    // means no current row.
    cursor = std::min(cursorBeforeAppend, int(visible.size()) - 1);
    bof = cursor <= 0;
    eof = visible.empty();
}

void TDataSet::Impl::cancel()
{
    if (state == dsEdit) {
        toBrowse();
        emitState();
        // The cursor never left its row, so one row signal is enough; a cancelled insert goes
        // through arrive() because the current row changes.
        emitRow(cursor);
    } else if (state == dsInsert) {
        dropInsert();
        emitState();
        emitRows();
        arrive();
    }
}

void TDataSet::Impl::post()
{
    checkActive();
    if (!editing())
        error(QStringLiteral("Dataset not in edit or insert mode"));
    // A missing value raises while the dataset is still in edit or insert state, so it can be
    // filled in and posted again.
    for (const TField *f : dataFields)
        if (f->def_.required && buffer.value(f->slot_).isNull())
            error(QStringLiteral("Field '%1' must have a value").arg(f->def_.name));
    const bool inserting = state == dsInsert;
    if (q->AppliesUpdates()) {
        // Built outside the try: an error about missing keys leaves the edit open, while a failure
        // in InternalApply ends it through refused().
        const UpdateRequest r = request(inserting ? UpdateKind::Insert : UpdateKind::Modify);
        try {
            q->InternalApply(r);
        } catch (...) {
            // This call does not return, so a refused change never reaches keepInsert() or
            // keepEdit().
            refused(std::current_exception(), inserting);
        }
    }
    if (inserting)
        keepInsert();
    else
        keepEdit();
}

void TDataSet::Impl::refused(const std::exception_ptr &e, bool inserting)
{
    if (inserting) {
        dropInsert();
        emitState();
        emitRows();
        try {
            arrive();
        } catch (...) {
            // Arriving at the restored row can raise too, for instance in AfterScroll. Both
            // messages are joined so that the original refusal is not lost.
            throw EDatabaseError(messageOf(e) + u'\n' + messageOf(std::current_exception()));
        }
    } else {
        cancel();
    }
    rethrowAsDatabaseError(e);
}

void TDataSet::Impl::keepInsert()
{
    // The new row goes at the end: with 5 rows it gets index 5. Pushing the highest index onto
    // visible keeps that list ascending, as positionOf() requires.
    const int row = rowCount;
    for (size_t k = 0; k < columns.size(); ++k)
        columns[k].append(buffer.value(qsizetype(k)));
    ++rowCount;
    ++generation;
    toBrowse();
    // The filter reads the columns, so the values have to be stored before it is asked.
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
    // The row is stored but the filter hides it, so the cursor returns to where Append found it.
    cursor = std::min(cursorBeforeAppend, int(visible.size()) - 1);
    bof = cursor <= 0;
    eof = visible.empty();
    emitState();
    emitRows();
    arrive();
}

void TDataSet::Impl::keepEdit()
{
    const int row = visible[size_t(cursor)];
    for (size_t k = 0; k < columns.size(); ++k) {
        const QVariant &v = buffer.at(qsizetype(k));
        const QVariant old = columns[k].value(row);
        // Only changed values are written. Null is compared separately, so a switch between null
        // and a value that compares equal to it is still stored.
        if (v.isNull() != old.isNull() || v != old)
            columns[k].set(row, v);
    }
    // The cached results came from the old values and must go before the row is computed again.
    calcCache.remove(row);
    toBrowse();
    if (!filter || filter->Passes(columns, row)) {
        compute({Ctx::Row, row});
        emitState();
        emitRow(cursor);
        return;
    }
    // Has to be read before the erase shortens the list. The physical row remains in the columns;
    // only its visible entry goes.
    const bool wasLast = cursor == int(visible.size()) - 1;
    visible.erase(visible.begin() + cursor);
    leaveRow(wasLast);
}

void TDataSet::Impl::remove()
{
    checkActive();
    // A row being inserted is stored nowhere yet, so there is nothing to apply or remove.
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
            // Nothing local has changed at this point, so a refused delete keeps the row and any
            // edit in progress.
            rethrowAsDatabaseError(std::current_exception());
        }
    }
    if (state == dsEdit)
        toBrowse();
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
    // Later entries hold higher physical rows, which have just shifted. Deleting physical row 2
    // from visible {0, 2, 5} first leaves {0, 5}, then {0, 4}.
    for (size_t k = size_t(cursor); k < visible.size(); ++k)
        --visible[k];
    leaveRow(wasLast);
}

void TDataSet::Impl::leaveRow(bool wasLast)
{
    // The next row has slid into the erased place, so the index usually stays. After removing the
    // last of 3 rows, cursor 2 becomes 1 and eof is set, which lets a loop that deletes until Eof
    // finish.
    cursor = std::min(cursor, int(visible.size()) - 1);
    bof = visible.empty();
    eof = visible.empty() || wasLast;
    emitState();
    emitRows();
    arrive();
}

// ---------------------------------------------------------------- TDataSet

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
