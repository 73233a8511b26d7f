#pragma once
// TZMDBQbe: query by example over a client dataset. One entry per visible
// data field of the bound dataset (its display label beside it); the values
// typed narrow the dataset through its filter, never through its SQL:
//   (the dataset's own filter) AND ([field] = value AND ...)
// Texts are quoted ('' stands for a quote inside), numbers compared as
// numbers; an empty entry adds nothing. Enter in an entry or "Aplicar"
// applies the values; "Limpiar" empties the entries and gives the dataset its
// own filter back. The own filter is the one the dataset had when the values
// were first applied, or any filter that others set on it since.
// Promoted widget in .ui files: header "Zdbqbe.h", extends TPanel.

#include "data/DB.h"
#include "forms/ExtCtrls.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QVector>

class QGridLayout;
class QLabel;
class TButton;
class TEdit;

class TZMDBQbe : public TPanel {
    Q_OBJECT
public:
    explicit TZMDBQbe(QWidget *parent = nullptr);
    ~TZMDBQbe() override;

    // Binds the panel to a dataset (nullptr: none). The entries follow the
    // dataset's fields, also those that opening it makes.
    void SetDataset(TDataSet *dataSet);
    TDataSet *Dataset() const { return dataSet_; }

    // The entry of a field (any case), or nullptr.
    TEdit *Entry(const QString &fieldName) const;
    int EntryCount() const { return int(entries_.size()); }

    // The condition of the values typed ("" when every entry is empty).
    // Raises EConvertError for a numeric field whose entry is no number.
    QString Condicion() const;
    // Narrows the dataset by the values typed; with every entry empty the
    // dataset has its own filter. A filter that the dataset refuses raises
    // and leaves its filter as it was.
    void Aplicar();
    // Empties the entries and gives the dataset its own filter back.
    void Limpiar();

    TButton *BotonAplicar() const { return aplicar_; }
    TButton *BotonLimpiar() const { return limpiar_; }

private:
    struct Entrada {
        QString fieldName;
        TFieldType type;
        QLabel *label;
        TEdit *edit;
    };
    void rebuildEntries();
    void restoreOwnFilter();
    void setFilter(const QString &filter, bool filtered);

    QPointer<TDataSet> dataSet_;
    QMetaObject::Connection activeConnection_;
    QGridLayout *grid_ = nullptr;
    QWidget *fieldsArea_ = nullptr;
    TButton *aplicar_ = nullptr;
    TButton *limpiar_ = nullptr;
    QVector<Entrada> entries_;
    // What was typed, by field name in lower case, while a reopening takes
    // the entries away and gives them back.
    QHash<QString, QString> typed_;

    // Whether the dataset's filter is ours at the moment, and what it was.
    bool narrowed_ = false;
    QString applied_;
    QString ownFilter_;
    bool ownFiltered_ = false;
};
