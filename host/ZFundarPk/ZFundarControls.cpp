#include "ZFundarPk/ZFundarControls.h"

#include "ZGlyphs.h"
#include "rtl/Exceptions.h"

#include <QHBoxLayout>

TZembalDBgrid::TZembalDBgrid(QWidget *parent) : TDBGrid(parent)
{
    setAlternatingRowColors(true);
    SetOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit});
}

TZembalDBgrid::~TZembalDBgrid() = default;

TZNavegador::TZNavegador(QWidget *parent)
    : TControlOf<QFrame>(parent), link_([this](zforms::TDataLink::Change, int) { updateButtons(); })
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const struct {
        const char *name;
        ZGlyph glyph;
    } kinds[] = {
        {"btnPrimero", ZGlyph::First},
        {"btnAnterior", ZGlyph::Prior},
        {"btnSiguiente", ZGlyph::Next},
        {"btnUltimo", ZGlyph::Last},
    };
    for (int i = 0; i < 4; ++i) {
        auto *b = new TSpeedButton(this);
        b->setObjectName(QString::fromLatin1(kinds[i].name));
        b->SetFlat(true);
        b->SetGlyph(ZGlyphPixmap(kinds[i].glyph));
        b->setFixedSize(28, 28);
        b->OnClick = [this, i](TObject *) { BtnClick(TNavigateBtn(i)); };
        layout->addWidget(b);
        buttons_[size_t(i)] = b;
    }
    SetHints({});
    updateButtons();
}

TZNavegador::~TZNavegador() = default;

void TZNavegador::SetDataSource(TDataSource *source)
{
    link_.SetDataSource(source);
    updateButtons();
}

void TZNavegador::SetHints(const QStringList &hints)
{
    static const QString own[] = {QStringLiteral("Primero"), QStringLiteral("Anterior"), QStringLiteral("Siguiente"),
                                  QStringLiteral("Último")};
    hints_ = hints;
    for (int i = 0; i < 4; ++i) {
        const QString hint = hints_.value(i);
        buttons_[size_t(i)]->setToolTip(hint.isEmpty() ? own[i] : hint);
    }
}

void TZNavegador::BtnClick(TNavigateBtn button)
{
    if (!link_.Active())
        return;
    TDataSet *ds = link_.DataSet();
    switch (button) {
    case nbFirst:
        ds->First();
        break;
    case nbPrior:
        ds->Prior();
        break;
    case nbNext:
        ds->Next();
        break;
    case nbLast:
        ds->Last();
        break;
    }
    if (OnClick)
        OnClick(this, button);
}

void TZNavegador::updateButtons()
{
    bool back = false, forward = false;
    if (link_.Active()) {
        TDataSet *ds = link_.DataSet();
        const int recNo = ds->RecNo();
        back = recNo > 1;
        forward = recNo >= 1 && recNo < ds->RecordCount();
    }
    buttons_[nbFirst]->SetEnabled(back);
    buttons_[nbPrior]->SetEnabled(back);
    buttons_[nbNext]->SetEnabled(forward);
    buttons_[nbLast]->SetEnabled(forward);
}

QString TZComboBox::TItems::operator[](int index) const
{
    CheckListIndex(index, Count());
    return combo_.itemText(index);
}

void TZComboBox::TItems::Insert(int index, const QString &item)
{
    CheckListIndex(index, Count() + 1);
    combo_.insertItem(index, item);
}

void TZComboBox::TItems::Delete(int index)
{
    CheckListIndex(index, Count());
    combo_.removeItem(index);
}

TZComboBox::TZComboBox(QWidget *parent) : TControlOf<QComboBox>(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] { Application.Guard([this] { Change(); }); });
}

TZComboBox::~TZComboBox() = default;

void TZComboBox::SetItemIndex(int index)
{
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TZComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

TZNotas::TZNotas(QObject *parent) : QObject(parent) {}

TZNotas::~TZNotas() = default;
