#pragma once
// Data-aware controls: the lookup combo, the edit and the radio group.
// Each watches a TDataSource through a data link and reads the rows with the
// dataset's per-row access, so showing them never moves the cursor. Promoted
// widgets in .ui files: header "forms/DBCtrls.h"; TDBLookupComboBox extends
// QComboBox, TDBEdit QLineEdit, TDBRadioGroup QGroupBox. Data sources and
// fields are set in code (SetListSource, SetDataSource); the field names may
// also come from the .ui (KeyField, ListField, DataField).

#include "data/DB.h"
#include "forms/ExtCtrls.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>
#include <functional>

namespace zforms {

// Follows a data source and the dataset it names; calls changed with what
// happened. The callback runs inside the application's guard.
class TDataLink : public QObject {
public:
    enum Change { DataSetChanged, ActiveChanged, RowsChanged, RowChanged, Scrolled, StateChanged };

    explicit TDataLink(std::function<void(Change change, int row)> changed);
    ~TDataLink() override;

    TDataSource *DataSource() const { return source_; }
    void SetDataSource(TDataSource *source);
    // The dataset of the data source; nullptr when there is none.
    TDataSet *DataSet() const;
    // The dataset is there and open.
    bool Active() const;

private:
    void bindDataSet();
    void notify(Change change, int row = -1);

    std::function<void(Change, int)> changed_;
    QPointer<TDataSource> source_;
    QPointer<TDataSet> dataSet_;
    QMetaObject::Connection sourceConnection_;
    QList<QMetaObject::Connection> dataSetConnections_;
};

}  // namespace zforms

// A drop-down list of the rows of ListSource's dataset that pass its filter,
// showing ListField. KeyValue is the KeyField value of the chosen row (null:
// none). Text is the ListField of the row whose KeyField equals KeyValue,
// empty when no such row passes the filter. When the user chooses an entry,
// KeyValue becomes its key, the list dataset moves to its row (Locate on
// KeyField), and then OnClick runs; it runs on every choice, also of the
// entry already chosen. Setting KeyValue from code moves no dataset and
// raises no event.
class TDBLookupComboBox : public TControlOf<QComboBox> {
    Q_OBJECT
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource *ListSource() const { return link_.DataSource(); }
    void SetListSource(TDataSource *source) { link_.SetDataSource(source); }
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString &name);
    QString ListField() const { return listField_; }
    void SetListField(const QString &name);

    QVariant KeyValue() const { return keyValue_; }
    void SetKeyValue(const QVariant &value);
    // The display text for KeyValue, read from the list rows now.
    QString Text();
    void showPopup() override;

    TNotifyEvent OnClick;

protected:
    // The user chose an entry: raises OnClick.
    virtual void Click();

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The entries again from the rows (when the rows changed since).
    void ensureEntries();
    // The visible row whose key equals KeyValue; -1 when there is none.
    int keyRow();
    void choose(int row);

    zforms::TDataLink link_;
    QString keyField_;
    QString listField_;
    QVariant keyValue_;
    bool stale_ = true;
    bool filling_ = false;
};

// An edit of one field of the current row. It shows the field's text; when
// the user changed it and leaves the edit (or presses Enter), the dataset goes
// into edit state and the field takes the text. ReadOnly, or an inactive
// dataset, keeps it from writing.
class TDBEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    ~TDBEdit() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return dataField_; }
    void SetDataField(const QString &name);
    // The field shown; nullptr when the dataset is closed or has no such field.
    TField *Field() const;

    // Writes a changed text to the field now; exceptions reach the caller.
    void UpdateRecord();

protected:
    void DoExit() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    zforms::TDataLink link_;
    QString dataField_;
    bool modified_ = false;
    bool refreshing_ = false;
};

// A radio group over one field of the current row: the checked item is the
// one whose value (Values, or the item's text when Values is empty) equals
// the field's text, none when no value does. Checking an item writes its
// value to the field (the dataset goes into edit state).
class TDBRadioGroup : public TRadioGroup {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBRadioGroup(QWidget *parent = nullptr);
    ~TDBRadioGroup() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return dataField_; }
    void SetDataField(const QString &name);
    QStringList Values() const { return values_; }
    void SetValues(const QStringList &values);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    TField *Field() const;
    // The field's text as the group reads it.
    QString Value() const;

protected:
    void Click() override;

private:
    QString valueOf(int item) const;
    void refresh();

    zforms::TDataLink link_;
    QString dataField_;
    QStringList values_;
    bool readOnly_ = false;
    bool refreshing_ = false;
};
