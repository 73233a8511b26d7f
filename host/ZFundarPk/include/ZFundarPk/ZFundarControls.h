#pragma once
// The controls of the host's master form: the record grid, the navigator, the
// company list and the form's notes. Promoted widgets in .ui files: header
// "ZFundarControls.h"; TZembalDBgrid extends QTableView, TZNavegador QFrame,
// TZComboBox QComboBox.

#include "forms/Buttons.h"
#include "forms/DBGrids.h"
#include "rtl/Classes.h"

#include <QComboBox>
#include <QFrame>
#include <QStringList>
#include <array>

// The record grid of a master form: a read-only data-aware grid that selects
// whole lines, in alternating colours.
class TZembalDBgrid : public TDBGrid {
    Q_OBJECT
public:
    explicit TZembalDBgrid(QWidget *parent = nullptr);
    ~TZembalDBgrid() override;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };

// First, prior, next and last record of its data source's dataset, as four
// buttons. They are enabled as the cursor allows: none while the dataset is
// closed or has no rows, first and prior away from the first row, next and
// last away from the last. Hints holds the buttons' hints in that order; an
// entry that is missing or empty gives the button its own hint ("Primero",
// "Anterior", "Siguiente", "Último").
class TZNavegador : public TControlOf<QFrame> {
    Q_OBJECT
    Q_PROPERTY(QStringList Hints READ Hints WRITE SetHints)
public:
    explicit TZNavegador(QWidget *parent = nullptr);
    ~TZNavegador() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source);
    QStringList Hints() const { return hints_; }
    void SetHints(const QStringList &hints);
    TSpeedButton *Button(TNavigateBtn button) const { return buttons_[button]; }

    // Moves the dataset as the button does, then raises OnClick; exceptions
    // reach the caller. Does nothing while the dataset is closed.
    void BtnClick(TNavigateBtn button);

    std::function<void(TObject *Sender, TNavigateBtn Button)> OnClick;

private:
    void updateButtons();

    zforms::TDataLink link_;
    std::array<TSpeedButton *, 4> buttons_{};
    QStringList hints_;
};

// A drop-down list of texts with a second list, Codigos, that its user keeps
// parallel to the entries (one code per entry; neither list changes the
// other). ItemIndex is the chosen entry, -1 for none; setting it from code
// raises nothing. OnChange runs when the user chooses an entry, by mouse,
// keys or wheel, the entry already chosen included.
class TZComboBox : public TControlOf<QComboBox> {
    Q_OBJECT
public:
    class TItems {
    public:
        int Count() const { return combo_.count(); }
        // Raises EListError outside 0..Count-1.
        QString operator[](int index) const;
        int IndexOf(const QString &item) const
        {
            return combo_.findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
        }
        void Add(const QString &item) { combo_.addItem(item); }
        void Insert(int index, const QString &item);
        // Raises EListError outside 0..Count-1. The chosen entry stays chosen
        // when another goes; when it goes itself, the entry that takes its
        // place is chosen.
        void Delete(int index);
        void Clear() { combo_.clear(); }

    private:
        friend class TZComboBox;
        explicit TItems(TZComboBox &combo) : combo_(combo) {}
        TZComboBox &combo_;
    };

    explicit TZComboBox(QWidget *parent = nullptr);
    ~TZComboBox() override;

    TItems &Items() { return items_; }
    TStringList &Codigos() { return codigos_; }
    const TStringList &Codigos() const { return codigos_; }
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    QString Text() const { return currentText(); }

    TNotifyEvent OnChange;

protected:
    // The user chose an entry: raises OnChange.
    virtual void Change();

private:
    TItems items_{*this};
    TStringList codigos_;
};

// The notes of a form: the title and the form name under which the host
// keeps them.
class TZNotas : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString TituloForma READ TituloForma WRITE SetTituloForma)
    Q_PROPERTY(QString Forma READ Forma WRITE SetForma)
public:
    explicit TZNotas(QObject *parent = nullptr);
    ~TZNotas() override;

    const QString &TituloForma() const { return tituloForma_; }
    void SetTituloForma(const QString &title) { tituloForma_ = title; }
    const QString &Forma() const { return forma_; }
    void SetForma(const QString &form) { forma_ = form; }

private:
    QString tituloForma_;
    QString forma_;
};
