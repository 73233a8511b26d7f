/*
 * Keeps a row of label and edit box for each filterable field of the bound dataset and turns the
 * typed values into its filter. Binding or a change of the dataset's active state rebuilds the
 * entries, and the typed texts pass through typed_ from the old boxes to the new. Aplicar builds
 * the condition, joins it to the saved own filter and sets the result; Limpiar and a change of
 * dataset put the own filter back. Both paths rely on narrowed_ and applied_ to tell this panel's
 * filter from one set elsewhere.
 */
#include "ZembalCtl/Zdbqbe.h"

#include "rtl/Exceptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Decides how a value is written into the condition: these types go through numberText, every
// other type is compared as quoted text.
bool isNumber(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
        return true;
    default:
        return false;
    }
}

bool canFilter(const TField *field)
{
    return field->Visible() && field->FieldKind() == fkData && field->DataType() != ftBlob
           && field->DataType() != ftGraphic;
}

// A number as the filter reads it: digits with an optional point (a comma
// is taken for one) and sign. Raises EConvertError for anything else.
QString numberText(const QString &typed)
{
    // "+3,5" gives 3.5 and "-.5" stays -.5, but "1.234,5" becomes 1.234.5 and is refused: there is
    // no thousands separator.
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QString text = typed;
    text.replace(u',', u'.');
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(typed));
    return (m.captured(1) == u"-" ? QStringLiteral("-") : QString()) + m.captured(2);
}

QString quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

}  // namespace

TZMDBQbe::TZMDBQbe(QWidget *parent) : TPanel(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    fieldsArea_ = new QWidget(scroll);
    grid_ = new QGridLayout(fieldsArea_);
    grid_->setColumnStretch(1, 1);
    grid_->setAlignment(Qt::AlignTop);
    scroll->setWidget(fieldsArea_);
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    aplicar_ = new TButton(this);
    aplicar_->SetCaption(QStringLiteral("&Aplicar"));
    aplicar_->OnClick = [this](TObject *) { Aplicar(); };
    limpiar_ = new TButton(this);
    limpiar_->SetCaption(QStringLiteral("&Limpiar"));
    limpiar_->OnClick = [this](TObject *) { Limpiar(); };
    buttons->addWidget(aplicar_);
    buttons->addWidget(limpiar_);
    layout->addLayout(buttons);
}

TZMDBQbe::~TZMDBQbe() = default;

void TZMDBQbe::SetDataset(TDataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    // Must run while dataSet_ still names the old dataset, whose filter it restores.
    restoreOwnFilter();
    disconnect(activeConnection_);
    dataSet_ = dataSet;
    narrowed_ = false;
    // rebuildEntries saves the text of the old boxes, so without emptying them first their values
    // would reappear under fields of the same name in the new dataset.
    for (const Entrada &e : std::as_const(entries_))
        e.edit->Clear();
    typed_.clear();
    if (dataSet)
        activeConnection_ = connect(dataSet, &TDataSet::activeChanged, this, [this] { rebuildEntries(); });
    rebuildEntries();
}

void TZMDBQbe::rebuildEntries()
{
    for (const Entrada &e : std::as_const(entries_)) {
        // Texts are saved before the boxes are deleted. A field absent from this rebuild keeps its
        // text in typed_ until a later one brings it back.
        typed_.insert(e.fieldName.toLower(), e.edit->Text());
        delete e.label;
        delete e.edit;
    }
    entries_.clear();
    if (!dataSet_)
        return;
    for (const TField *f : dataSet_->Fields()) {
        if (!canFilter(f))
            continue;
        // Counts entries, not fields, so skipped fields leave no empty grid row.
        const int row = int(entries_.size());
        auto *label = new QLabel(f->DisplayLabel(), fieldsArea_);
        auto *edit = new TEdit(fieldsArea_);
        edit->setObjectName(f->FieldName());
        edit->SetText(typed_.value(f->FieldName().toLower()));
        label->setBuddy(edit);
        // Aplicar can raise, for instance on a bad number, and Qt does not support exceptions
        // leaving a slot; hence the Guard.
        connect(edit, &QLineEdit::returnPressed, this, [this] { Application.Guard([this] { Aplicar(); }); });
        grid_->addWidget(label, row, 0);
        grid_->addWidget(edit, row, 1);
        entries_.push_back({f->FieldName(), f->DataType(), label, edit});
    }
}

TEdit *TZMDBQbe::Entry(const QString &fieldName) const
{
    for (const Entrada &e : entries_)
        if (e.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return e.edit;
    return nullptr;
}

QString TZMDBQbe::Condicion() const
{
    QStringList parts;
    for (const Entrada &e : entries_) {
        const QString value = e.edit->Text().trimmed();
        if (value.isEmpty())
            continue;
        const QString field = u'[' + e.fieldName + u']';
        // Typing Lima for a text field ciudad and 30 for an integer edad gives [ciudad] = 'Lima'
        // AND [edad] = 30.
        parts << field + QStringLiteral(" = ") + (isNumber(e.type) ? numberText(value) : quoted(value));
    }
    return parts.join(QStringLiteral(" AND "));
}

void TZMDBQbe::Aplicar()
{
    if (!dataSet_)
        return;
    // Comes first, so a bad number raises before the filter or the saved state changes.
    const QString condition = Condicion();
    // Saving only a filter that is not ours keeps conditions from nesting: with own filter [a] =
    // 1, applying b as 5 and then 6 ends in ([a] = 1) AND ([b] = 6).
    if (!narrowed_ || dataSet_->Filter() != applied_) {
        ownFilter_ = dataSet_->Filter();
        ownFiltered_ = dataSet_->Filtered();
        narrowed_ = false;
    }
    if (condition.isEmpty()) {
        restoreOwnFilter();
        return;
    }
    // An own filter that was switched off or blank takes no part in the condition.
    const bool withOwn = ownFiltered_ && !ownFilter_.trimmed().isEmpty();
    const QString text = withOwn ? u'(' + ownFilter_ + QStringLiteral(") AND (") + condition + u')' : condition;
    setFilter(text, true);
    // Set only after setFilter returns, so a refused filter is not recorded as applied.
    narrowed_ = true;
    applied_ = text;
}

void TZMDBQbe::Limpiar()
{
    typed_.clear();
    for (const Entrada &e : std::as_const(entries_))
        e.edit->Clear();
    restoreOwnFilter();
}

void TZMDBQbe::restoreOwnFilter()
{
    if (!narrowed_)
        return;
    narrowed_ = false;
    // A filter that others set since is theirs to keep.
    if (dataSet_ && dataSet_->Filter() == applied_)
        setFilter(ownFilter_, ownFiltered_);
}

void TZMDBQbe::setFilter(const QString &filter, bool filtered)
{
    TDataSet &ds = *dataSet_;
    if (!filtered) {
        // Switched off before the text changes, so the restored text is never in force on the way.
        ds.SetFiltered(false);
        ds.SetFilter(filter);
    } else if (ds.Filtered()) {
        ds.SetFilter(filter);
    } else {
        // Switching on may raise; the earlier text is then put back and the exception goes on to
        // the caller.
        const QString before = ds.Filter();
        ds.SetFilter(filter);
        try {
            ds.SetFiltered(true);
        } catch (...) {
            ds.SetFilter(before);
            throw;
        }
    }
}
