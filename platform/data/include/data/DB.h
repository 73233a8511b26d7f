#pragma once
// Datasets: fields, parameters, cursor, filters, events and data sources.
//
// Style
// - A property reads as X() and is written with SetX(v): AsInteger() and
//   SetAsInteger(v), Filter() and SetFilter(text), Active() and SetActive(on).
// - Events are public std::function members (AfterScroll, OnCalcFields,
//   OnNewRecord): assign a handler to attach it, assign nullptr to detach it.
//   A handler receives the dataset that raised the event. An exception raised
//   by a handler passes out of the operation that raised the event.
// - Misuse and refused changes raise EDatabaseError; its message starts with
//   the dataset's name (its objectName): "qryGnferul: Field 'foo' not found".
//
// How a data-aware control watches a dataset
// A control holds a TDataSource and follows its dataSetChanged() signal; it
// connects to these signals of the dataset. Each is emitted once the dataset
// is consistent again, before the AfterScroll event of the same operation.
// - activeChanged(bool): after Open has loaded the rows and placed the cursor,
//   and after Close.
// - rowsChanged(): the visible rows changed as a whole (open, close, a filter
//   applied or changed, a row appended, posted, cancelled or deleted): read
//   RowCount() and every row again.
// - rowChanged(int row): the values of one visible row changed (a field
//   assigned while editing or inserting, an edit posted or cancelled).
// - scrolled(): the cursor was placed on a row (another one, or its own again
//   by First, Last or Locate), or there is no row now: read CurrentRow().
// - stateChanged(): State() changed.
// Between DisableControls() and the matching EnableControls() no signal is
// emitted; EnableControls() then emits activeChanged(), stateChanged(),
// rowsChanged() and scrolled() once. Fields that Open made (a dataset without
// persistent fields) are freed by the next Close: drop them on
// activeChanged(false).
//
// Reading rows without moving the cursor: RowCount(), RowValue(row, field) and
// RowText(row, field) read any visible row; row CurrentRow() is the cursor's.
// In insert state the new row is shown as the last row. A calculated field of
// a row is computed once (OnCalcFields with that row) and kept until the
// dataset is reopened, its filter changes or that row changes; painting a row
// again costs no computation. A control that reads rows inside a Qt event must
// run the read inside the application's guard: handlers may raise.

#include "data/AppServer.h"

#include <QDateTime>
#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;

enum TFieldKind {
    fkData,        // a column of the provider's answer
    fkCalculated,  // computed by OnCalcFields
    fkLookup,      // read from another dataset's rows
};

enum TProviderFlag {
    pfInUpdate = 0x1,  // written by an insert or an update
    pfInWhere = 0x2,   // identifies the row when no field is in the key
    pfInKey = 0x4,     // part of the key that identifies the row
    pfHidden = 0x8,
};
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A persistent field, declared once as data. Every member has a default, so a
// designated initializer names only what it sets:
//   {.name = "cod_empr", .type = ftSmallint, .displayLabel = "Código Empresa",
//    .providerFlags = pfInUpdate | pfInWhere | pfInKey}
//   {.name = "ide_arbo", .type = ftFixedChar, .size = 2, .fixedChar = true}
//   {.name = "dtfNmbEmpresa", .type = ftString, .size = 500, .kind = fkLookup,
//    .lookupDataSet = cdsEmpresas, .keyFields = "cod_empr",
//    .lookupKeyFields = "COD_EMPR", .lookupResultField = "NOM_EMPR"}
struct TFieldDef {
    QString name{};               // a data field's column in the answer, any case
    TFieldType type = ftUnknown;  // ftUnknown: the type of the answer's column
    int size = 0;                 // characters of a text field; 0: any length
    bool fixedChar = false;       // a text of a fixed width
    TFieldKind kind = fkData;
    QString displayLabel{};  // empty: the field name
    TProviderFlags providerFlags = pfInUpdate | pfInWhere;
    bool required = false;  // Post refuses a null value
    QString origin{};       // the column it comes from, as the form says
    // Lookup fields: the result field of the lookup dataset's first row (among
    // those passing its filter) whose lookup key fields equal this row's key
    // fields; several fields are separated by ';'.
    TDataSet *lookupDataSet = nullptr;
    QString keyFields{};
    QString lookupKeyFields{};
    QString lookupResultField{};
    QString objectName{};  // the field object's name: "qryGnferulcod_empr"
    int displayWidth = 0;  // characters shown; 0: from the size and type
    bool visible = true;   // shown by grids
};

// A field of a dataset: the value of its current row (of the row being
// computed, inside OnCalcFields; of the edit buffer, while editing or
// inserting). Reading a field of a closed dataset, or of an open one without
// rows, gives null. Values are kept in the field's type: an assigned value,
// like a value of the answer, is converted to it (EConvertError when it cannot
// be; an answer that cannot be raises on Open, naming the field); an assigned
// text longer than the field's size is cut to it. Null reads as 0, 0.0,
// false, an empty text, an invalid date-time or no bytes. AsString of a
// date-time is "yyyy-MM-dd HH:mm:ss" (the date alone at midnight);
// DisplayText follows the locale.
class TField {
public:
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return dataSet_; }
    const QString &FieldName() const { return def_.name; }
    const QString &ObjectName() const { return def_.objectName; }
    TFieldType DataType() const { return type_; }
    TFieldKind FieldKind() const { return def_.kind; }
    int Size() const { return def_.size; }
    bool FixedChar() const { return def_.fixedChar; }
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString &label) { def_.displayLabel = label; }
    int DisplayWidth() const;
    bool Visible() const { return def_.visible; }
    void SetVisible(bool visible) { def_.visible = visible; }
    TProviderFlags ProviderFlags() const { return def_.providerFlags; }
    void SetProviderFlags(TProviderFlags flags) { def_.providerFlags = flags; }
    bool Required() const { return def_.required; }
    void SetRequired(bool required) { def_.required = required; }
    const QString &Origin() const { return def_.origin; }
    // The position in the dataset's Fields().
    int Index() const { return index_; }

    // Lookup fields. The lookup dataset may be set while the dataset is open
    // (a link to another form completed later).
    TDataSet *LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet *dataSet) { lookupDataSet_ = dataSet; }
    const QString &KeyFields() const { return def_.keyFields; }
    const QString &LookupKeyFields() const { return def_.lookupKeyFields; }
    const QString &LookupResultField() const { return def_.lookupResultField; }

    bool IsNull() const;
    // Null is an invalid QVariant; otherwise int (16- and 32-bit integers),
    // qlonglong, double, bool, QString, QDateTime or QByteArray (blobs).
    QVariant Value() const;
    void SetValue(const QVariant &value);
    void Clear() { SetValue(QVariant()); }

    int32_t AsInteger() const;
    void SetAsInteger(int32_t value);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t value);
    QString AsString() const;
    void SetAsString(const QString &value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &value);

    // The value as a control shows it.
    QString DisplayText() const;
    // DisplayText into text, reusing its room.
    void DisplayText(QString &text) const;
    // A value of this field (from RowValue) as a control shows it.
    QString FormatValue(const QVariant &value) const;

private:
    friend class TDataSet;
    TField(TDataSet *dataSet, TFieldDef def, TFieldType type, int index);

    TDataSet *dataSet_;
    TFieldDef def_;
    TFieldType type_;
    int index_;
    QPointer<TDataSet> lookupDataSet_;
    int slot_ = -1;  // column of a data field, entry of a calculated field
};

// The fields of a dataset in their order.
class TFields {
public:
    int Count() const { return int(fields_.size()); }
    // Raises EListError outside 0..Count-1.
    TField *operator[](int index) const;
    // Case-insensitive; nullptr when there is none.
    TField *FindField(const QString &name) const;
    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }
    // Changes whenever the list changes; no two lists of any datasets share
    // one, so a field found by name may be kept while the stamp stays.
    uint64_t Stamp() const { return stamp_; }

private:
    friend class TDataSet;
    static uint64_t NextStamp();
    void assign(std::vector<TField *> fields);
    void append(TField *field);
    std::vector<TField *> fields_;
    uint64_t stamp_ = NextStamp();
};

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// A parameter declared with the dataset: {"COD_EMPR", ftSmallint}.
struct TParamDef {
    QString name{};
    TFieldType type = ftUnknown;
    TParamType paramType = ptInput;
};

// A parameter of a command text. The typed setters give it their type
// (SetAsSmallInt: ftSmallint, SetAsInteger: ftInteger, SetAsString: ftString,
// SetAsDateTime: ftDateTime, ...). SetText and SetValue keep the type it has
// (a type declared with the dataset stays until a typed setter changes it)
// and convert the value to it, raising EConvertError when it cannot; a
// parameter without a type takes the value's own type. Null is SQL NULL.
class TParam {
public:
    explicit TParam(QString name = {}, TFieldType type = ftUnknown, TParamType paramType = ptUnknown);

    const QString &Name() const { return name_; }
    TFieldType DataType() const { return type_; }
    // Converts the value held to the new type; clears it when it cannot.
    void SetDataType(TFieldType type);
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType paramType) { paramType_ = paramType; }

    bool IsNull() const { return value_.isNull(); }
    void Clear() { value_ = QVariant(); }
    QVariant Value() const { return value_; }
    void SetValue(const QVariant &value);

    int16_t AsSmallInt() const;
    void SetAsSmallInt(int16_t value);
    int32_t AsInteger() const;
    void SetAsInteger(int32_t value);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t value);
    QString AsString() const;
    void SetAsString(const QString &value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QString Text() const { return AsString(); }
    void SetText(const QString &text);

    // What travels in FetchRequest.params.
    ParamData Data() const { return {name_, type_, value_}; }

private:
    friend class TParams;
    QString name_;
    TFieldType type_;
    TParamType paramType_;
    QVariant value_;
};

// The parameters of a dataset, in the order of their first appearance in the
// command text. Names compare case-insensitively.
class TParams {
public:
    explicit TParams(const QObject *owner = nullptr) : owner_(owner) {}
    TParams(const TParams &) = delete;
    TParams &operator=(const TParams &) = delete;

    int Count() const { return int(items_.size()); }
    // Raises EListError outside 0..Count-1.
    TParam &operator[](int index);
    const TParam &operator[](int index) const;
    // Raises EDatabaseError naming the parameter and the dataset.
    TParam &ParamByName(const QString &name);
    TParam *FindParam(const QString &name);
    // Adds a parameter, or returns the one of that name with the type given.
    TParam &CreateParam(TFieldType type, const QString &name, TParamType paramType = ptInput);
    void Clear() { items_.clear(); }
    // Becomes one parameter per name, in order; a name already present keeps
    // its type and value (and takes the spelling of the new list).
    void Assign(const QStringList &names);
    QVector<ParamData> Data() const;

private:
    const QObject *owner_;
    std::vector<std::unique_ptr<TParam>> items_;
};

// A dataset: rows held in memory column by column, a cursor over the rows
// that pass the filter, an edit buffer, and the events and signals above.
// Concrete datasets supply the rows (InternalFetch) and apply changes
// (InternalApply); TClientDataSet (data/DBClient.h) talks to a provider.
class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    // --- Fields
    // Declares persistent fields, in order, while the dataset is closed. With
    // persistent fields, Open takes those columns of the answer (one missing
    // raises an error naming the field and the dataset) and ignores the
    // others; without them, Open makes one field per column, which lives
    // until Close. Returns the fields declared.
    QVector<TField *> DefineFields(const QVector<TFieldDef> &defs);
    const TFields &Fields() const;
    int FieldCount() const { return Fields().Count(); }
    // Case-insensitive; raises EDatabaseError naming the field and the dataset.
    TField *FieldByName(const QString &name) const;
    TField *FindField(const QString &name) const;

    // --- Opening
    void Open();
    // Discards an edit or insert in progress and frees the rows.
    void Close();
    bool Active() const;
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const;

    // --- Cursor. Every move first ends an edit or insert (CheckBrowseMode).
    // A move raises AfterScroll when it reaches a row: First, Last and a
    // successful Locate always (onto the same row too), Next and Prior when
    // they move. Bof holds after First or a Prior that could not move, Eof
    // after Last or a Next that could not move; both hold when no row passes.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    // 1-based position among the visible rows; 0 when there is no row.
    int RecNo() const;
    void SetRecNo(int recNo);
    // The rows that pass the filter.
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // Moves to the first visible row whose fields equal the values, exactly
    // (no options). Several fields are separated by ';' and their values
    // given as a QVariantList; a null value matches a null field. When no
    // row matches, the cursor stays and false is returned.
    bool Locate(const QString &keyFields, const QVariant &keyValues);
    // The result field of the row Locate would find, without moving; null
    // when none matches.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultField);

    // --- Changes
    // Append: a new row at the end, in insert state; OnNewRecord runs, then
    // the calculated fields, then AfterScroll (the cursor is on the new row).
    void Append();
    void Edit();
    // Applies the row (InternalApply) before it is kept. A required field
    // without value raises and leaves the dataset in its state. When the
    // change is refused the dataset is left as before the change: an insert
    // is cancelled (the cursor back where Append found it), an edit gets its
    // old values back, both in browse state; then the refusal is raised.
    void Post();
    void Cancel();
    // Deletes the current row (applied first, like Post; a refused delete
    // keeps the row). The cursor goes to the next row, or the last one.
    void Delete();
    // Posts a modified edit or insert, cancels an unmodified one.
    void CheckBrowseMode();
    bool Modified() const;
    // Whether assigning a data field while editing or inserting computes the
    // calculated fields again (on by default).
    bool AutoCalcFields() const;
    void SetAutoCalcFields(bool on);

    // --- Filter: the six comparisons (= <> < <= > >=) between a field and a
    // number or a quoted text ('it''s'), IS NULL, IS NOT NULL, AND, OR, NOT
    // and parentheses; field names and keywords in any case. A comparison
    // with null is not true. A filter that does not parse, or names no field
    // of the dataset, raises EDatabaseError quoting it (on SetFilter and
    // SetFiltered while open, or on Open; then the filter stays as it was, or
    // the dataset stays closed). Applying a filter while open puts the cursor
    // on the first passing row (AfterScroll when there is one).
    const QString &Filter() const;
    void SetFilter(const QString &filter);
    bool Filtered() const;
    void SetFiltered(bool filtered);

    // --- Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;
    // The visible rows, and in insert state the new row after them.
    int RowCount() const;
    // The cursor's row in RowCount's numbering; -1 when there is none.
    int CurrentRow() const;
    // Field values of a visible row, without moving the cursor.
    QVariant RowValue(int row, const TField *field);
    QString RowText(int row, const TField *field);
    // RowValue of the rows first .. first+count-1 read as integers (null: 0)
    // or as texts (null: empty), straight from the column where the field's
    // storage allows: for controls that read every row.
    void RowIntegers(const TField *field, int first, int count, int32_t *out);
    void RowStrings(const TField *field, int first, int count, QString *out);

    // --- Events
    std::function<void(TDataSet *)> AfterScroll;
    // Runs for the row being read: FieldByName reads that row, and assigning
    // a calculated field sets that row's value; data fields are read only.
    std::function<void(TDataSet *)> OnCalcFields;
    std::function<void(TDataSet *)> OnNewRecord;

    // "qryGnferul", or the class name when the dataset has no objectName.
    QString DataSetName() const;

signals:
    void activeChanged(bool active);
    void stateChanged();
    void scrolled();
    void rowChanged(int row);
    void rowsChanged();

protected:
    // The rows for Open. Raise to refuse.
    virtual DataPacket InternalFetch() = 0;
    // Whether Post and Delete go through InternalApply.
    virtual bool AppliesUpdates() const { return false; }
    // Applies one posted or deleted row before the dataset keeps the change;
    // raises to refuse it. The request names the key fields (pfInKey, or the
    // pfInWhere fields when none is in the key) with inKey.
    virtual void InternalApply(const UpdateRequest &request) { (void)request; }
    // Raises EDatabaseError "<name>: <message>".
    [[noreturn]] void DatabaseError(const QString &message) const;
    void connectNotify(const QMetaMethod &signal) override;

private:
    void checkRows(const TField *field, int first, int count) const;
    friend class TField;
    std::unique_ptr<TField> makeField(const TFieldDef &def, int index);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Binds controls to a dataset.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr) : QObject(parent) {}
    explicit TDataSource(TDataSet *dataSet, QObject *parent = nullptr);

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet);

signals:
    // The data source names another dataset (or none).
    void dataSetChanged();

private:
    QPointer<TDataSet> dataSet_;
};
