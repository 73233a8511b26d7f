#include "forms/DBCtrls.h"

#include <QKeyEvent>

namespace {

// Whether a key read from a row equals the key asked for, in the row value's type.
bool sameKey(const QVariant &rowValue, const QVariant &key)
{
    if (rowValue.isNull() || key.isNull())
        return false;
    QVariant k = key;
    if (k.metaType() != rowValue.metaType() && !k.convert(rowValue.metaType()))
        return false;
    return k == rowValue;
}

}  // namespace

namespace zforms {

TDataLink::TDataLink(std::function<void(Change, int)> changed) : changed_(std::move(changed)) {}

TDataLink::~TDataLink() = default;

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == source_)
        return;
    QObject::disconnect(sourceConnection_);
    source_ = source;
    if (source)
        sourceConnection_ = connect(source, &TDataSource::dataSetChanged, this, [this] {
            bindDataSet();
            notify(DataSetChanged);
        });
    bindDataSet();
    notify(DataSetChanged);
}

TDataSet *TDataLink::DataSet() const
{
    return source_ ? dataSet_.data() : nullptr;
}

bool TDataLink::Active() const
{
    TDataSet *ds = DataSet();
    return ds && ds->Active();
}

void TDataLink::bindDataSet()
{
    for (const QMetaObject::Connection &c : dataSetConnections_)
        QObject::disconnect(c);
    dataSetConnections_.clear();
    dataSet_ = source_ ? source_->DataSet() : nullptr;
    TDataSet *ds = dataSet_;
    if (!ds)
        return;
    dataSetConnections_ << connect(ds, &TDataSet::activeChanged, this, [this] { notify(ActiveChanged); })
                        << connect(ds, &TDataSet::rowsChanged, this, [this] { notify(RowsChanged); })
                        << connect(ds, &TDataSet::rowChanged, this, [this](int row) { notify(RowChanged, row); })
                        << connect(ds, &TDataSet::scrolled, this, [this] { notify(Scrolled); })
                        << connect(ds, &TDataSet::stateChanged, this, [this] { notify(StateChanged); })
                        << connect(ds, &QObject::destroyed, this, [this] { notify(DataSetChanged); });
}

void TDataLink::notify(Change change, int row)
{
    if (changed_)
        Application.Guard([&] { changed_(change, row); });
}

}  // namespace zforms

// Lookup combo

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : TControlOf<QComboBox>(parent), link_([this](zforms::TDataLink::Change change, int) {
          if (change == zforms::TDataLink::Scrolled || change == zforms::TDataLink::StateChanged)
              return;
          stale_ = true;
          if (isVisible())
              ensureEntries();
      })
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!filling_)
            Application.Guard([this, index] { choose(index); });
    });
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

void TDBLookupComboBox::SetKeyField(const QString &name)
{
    keyField_ = name;
    stale_ = true;
    if (isVisible())
        ensureEntries();
}

void TDBLookupComboBox::SetListField(const QString &name)
{
    listField_ = name;
    stale_ = true;
    if (isVisible())
        ensureEntries();
}

void TDBLookupComboBox::SetKeyValue(const QVariant &value)
{
    keyValue_ = value;
    if (stale_) {
        if (isVisible())
            ensureEntries();
        return;
    }
    filling_ = true;
    setCurrentIndex(keyRow());
    filling_ = false;
}

int TDBLookupComboBox::keyRow()
{
    if (keyValue_.isNull() || !link_.Active())
        return -1;
    TDataSet *ds = link_.DataSet();
    const TField *key = ds->FindField(keyField_);
    if (!key)
        return -1;
    for (int row = 0, n = ds->RowCount(); row < n; ++row)
        if (sameKey(ds->RowValue(row, key), keyValue_))
            return row;
    return -1;
}

QString TDBLookupComboBox::Text()
{
    const int row = keyRow();
    if (row < 0)
        return {};
    TDataSet *ds = link_.DataSet();
    const TField *list = ds->FindField(listField_);
    return list ? ds->RowText(row, list) : QString();
}

void TDBLookupComboBox::ensureEntries()
{
    if (!stale_)
        return;
    stale_ = false;
    filling_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{filling_};
    clear();
    if (!link_.Active())
        return;
    TDataSet *ds = link_.DataSet();
    const TField *list = ds->FindField(listField_);
    if (!list)
        return;
    QStringList entries;
    for (int row = 0, n = ds->RowCount(); row < n; ++row)
        entries << ds->RowText(row, list);
    addItems(entries);
    setCurrentIndex(keyRow());
}

void TDBLookupComboBox::choose(int row)
{
    TDataSet *ds = link_.DataSet();
    if (!link_.Active() || row < 0 || row >= ds->RowCount())
        return;
    keyValue_ = ds->RowValue(row, ds->FieldByName(keyField_));
    ds->Locate(keyField_, keyValue_);
    Click();
}

void TDBLookupComboBox::Click()
{
    if (OnClick)
        OnClick(this);
}

void TDBLookupComboBox::showEvent(QShowEvent *event)
{
    Application.Guard([this] { ensureEntries(); });
    QComboBox::showEvent(event);
}

void TDBLookupComboBox::showPopup()
{
    Application.Guard([this] { ensureEntries(); });
    QComboBox::showPopup();
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    Application.Guard([this] { ensureEntries(); });
    QComboBox::keyPressEvent(event);
}

void TDBLookupComboBox::wheelEvent(QWheelEvent *event)
{
    Application.Guard([this] { ensureEntries(); });
    QComboBox::wheelEvent(event);
}

// Edit

TDBEdit::TDBEdit(QWidget *parent)
    : TEdit(parent), link_([this](zforms::TDataLink::Change change, int row) {
          if (change == zforms::TDataLink::StateChanged)
              return;
          if (change == zforms::TDataLink::RowChanged && link_.DataSet() && row != link_.DataSet()->CurrentRow())
              return;
          refresh();
      })
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!refreshing_)
            modified_ = true;
    });
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataField(const QString &name)
{
    dataField_ = name;
    refresh();
}

TField *TDBEdit::Field() const
{
    return link_.Active() ? link_.DataSet()->FindField(dataField_) : nullptr;
}

void TDBEdit::refresh()
{
    refreshing_ = true;
    const TField *field = Field();
    setText(field ? field->DisplayText() : QString());
    modified_ = false;
    refreshing_ = false;
}

void TDBEdit::UpdateRecord()
{
    if (!modified_ || ReadOnly())
        return;
    TField *field = Field();
    if (!field)
        return;
    const QString text = Text();
    TDataSet *ds = field->DataSet();
    if (ds->State() == dsBrowse)
        ds->Edit();
    field->SetAsString(text);
    modified_ = false;
}

void TDBEdit::DoExit()
{
    try {
        UpdateRecord();
    } catch (...) {
        // The value is refused: the edit keeps the focus, as it was.
        SetFocus();
        throw;
    }
    TEdit::DoExit();
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Application.Guard([this] { UpdateRecord(); });
    } else if (event->key() == Qt::Key_Escape && modified_) {
        refresh();
        event->accept();
        return;
    }
    TEdit::keyPressEvent(event);
}

// Radio group

TDBRadioGroup::TDBRadioGroup(QWidget *parent)
    : TRadioGroup(parent), link_([this](zforms::TDataLink::Change change, int row) {
          if (change == zforms::TDataLink::StateChanged)
              return;
          if (change == zforms::TDataLink::RowChanged && link_.DataSet() && row != link_.DataSet()->CurrentRow())
              return;
          refresh();
      })
{}

TDBRadioGroup::~TDBRadioGroup() = default;

void TDBRadioGroup::SetDataField(const QString &name)
{
    dataField_ = name;
    refresh();
}

void TDBRadioGroup::SetValues(const QStringList &values)
{
    values_ = values;
    refresh();
}

TField *TDBRadioGroup::Field() const
{
    return link_.Active() ? link_.DataSet()->FindField(dataField_) : nullptr;
}

QString TDBRadioGroup::Value() const
{
    const TField *field = Field();
    return field ? field->DisplayText() : QString();
}

QString TDBRadioGroup::valueOf(int item) const
{
    if (item < 0)
        return {};
    if (item < values_.size())
        return values_.at(item);
    return values_.isEmpty() && item < ItemList().size() ? ItemList().at(item) : QString();
}

void TDBRadioGroup::refresh()
{
    refreshing_ = true;
    const QString value = Value();
    int index = -1;
    if (Field())
        for (int i = 0; i < Items().Count(); ++i)
            if (valueOf(i) == value) {
                index = i;
                break;
            }
    SetItemIndex(index);
    refreshing_ = false;
}

void TDBRadioGroup::Click()
{
    if (refreshing_)
        return;
    TField *field = Field();
    if (field && !readOnly_) {
        try {
            TDataSet *ds = field->DataSet();
            if (ds->State() == dsBrowse)
                ds->Edit();
            field->SetAsString(valueOf(ItemIndex()));
        } catch (...) {
            refresh();
            throw;
        }
    } else {
        // Nothing to write to: the group keeps showing the field.
        refresh();
    }
    TRadioGroup::Click();
}
