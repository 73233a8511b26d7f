// The filter of a dataset: the rows that pass it, and Filter and Filtered
// changed while the dataset is open.

#include "DataSetImpl.h"

#include <numeric>

// ---------------------------------------------------------------- TDataSet::Impl

std::vector<int> TDataSet::Impl::selectRows()
{
    // A null filter lets every row through: a rowCount of 3 gives 0, 1, 2, already in the
    // ascending order visible needs.
    if (!filter) {
        std::vector<int> all(static_cast<size_t>(rowCount));
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return filter->Select(columns, rowCount);
}

dbfilter::Fields TDataSet::Impl::filterFieldsOf(const std::vector<TField *> &data, const std::vector<TField *> &all)
{
    dbfilter::Fields names;
    // The slot is the index of the field's column, which lets the filter read values directly from
    // the columns.
    for (TField *f : data)
        names.addData(f->def_.name, dbfilter::FieldRef{f->slot_, f->type_});
    for (TField *f : all)
        names.addOther(f->def_.name);
    return names;
}

std::unique_ptr<dbfilter::Filter> TDataSet::Impl::compileFilter(const QString &text,
                                                                const dbfilter::Fields &names) const
{
    // Blank text yields the null filter, so all rows pass.
    if (text.trimmed().isEmpty())
        return nullptr;
    try {
        return dbfilter::Filter::Compile(text, names);
    } catch (const dbfilter::FilterError &e) {
        error(QStringLiteral("Invalid filter expression \"%1\": %2").arg(text, e.reason));
    }
}

std::unique_ptr<dbfilter::Filter> TDataSet::Impl::renumberedFilter(const QString &text)
{
    if (filter && filter->Renumber(text))
        return std::move(filter);
    return nullptr;
}

void TDataSet::Impl::applyFilter(std::unique_ptr<dbfilter::Filter> f)
{
    filter = std::move(f);
    if (filter)
        filter->Select(columns, rowCount, visible);
    else
        visible = selectRows();
    forgetCalc();
    // The previous position is not kept: the cursor goes to the first passing row, or to -1 when
    // none passes.
    cursor = visible.empty() ? -1 : 0;
    bof = true;
    eof = visible.empty();
    emitRows();
    arrive();
}

// ---------------------------------------------------------------- TDataSet

const QString &TDataSet::Filter() const
{
    return d->filterText;
}

void TDataSet::SetFilter(const QString &filter)
{
    if (d->active() && d->filtered) {
        // A pending edit must finish while its cursor position still refers to the old visible
        // list.
        d->checkBrowseMode();
        auto compiled = d->renumberedFilter(filter);
        // Compiled before the text is stored, so an invalid expression raises with the old text
        // still in place.
        if (!compiled)
            compiled = d->compileFilter(filter, d->filterFields);
        d->filterText = filter;
        d->applyFilter(std::move(compiled));
        return;
    }
    // No check happens here; a bad expression is reported once it is compiled, for example by
    // SetFiltered(true) on an open dataset.
    d->filterText = filter;
}

bool TDataSet::Filtered() const
{
    return d->filtered;
}

void TDataSet::SetFiltered(bool filtered)
{
    // Setting the same value returns early, so it neither posts an edit nor moves the cursor.
    if (filtered == d->filtered)
        return;
    if (d->active()) {
        d->checkBrowseMode();
        // The flag changes only after compilation succeeds, so a bad expression leaves filtering
        // off.
        auto compiled = filtered ? d->compileFilter(d->filterText, d->filterFields) : nullptr;
        d->filtered = filtered;
        d->applyFilter(std::move(compiled));
        return;
    }
    d->filtered = filtered;
}
