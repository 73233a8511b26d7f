/*
 * Implements a panel with bevels, a picture label and a group of radio buttons on top of Qt
 * widgets. The panel derives its margins and its painting from the same bevel and border values,
 * so the two must be changed together. In the radio group, changes to the item list go through
 * SetItems(), which corrects the selected index and has rebuild() make the buttons anew; check()
 * then brings the buttons in line with itemIndex_.
 */
#include "forms/ExtCtrls.h"

#include "rtl/Exceptions.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QRadioButton>

TPanel::TPanel(QWidget *parent) : TControlOf<QFrame>(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    updateMargins();
}

TPanel::~TPanel() = default;

void TPanel::SetCaption(const QString &caption)
{
    caption_ = caption;
    update();
}

void TPanel::SetBevelInner(TBevelCut cut)
{
    bevelInner_ = cut;
    updateMargins();
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    bevelOuter_ = cut;
    updateMargins();
}

void TPanel::SetBevelWidth(int width)
{
    // At least 1 pixel: a bevel is taken away by setting its cut to bvNone, not by a width of 0.
    bevelWidth_ = qMax(1, width);
    updateMargins();
}

void TPanel::SetBorderWidth(int width)
{
    borderWidth_ = qMax(0, width);
    updateMargins();
}

void TPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    update();
}

void TPanel::updateMargins()
{
    // Child widgets are kept clear of the frame: two bevels of width 2 and a border of 3 give 2 +
    // 3 + 2 = 7 pixels on each side. paintEvent() moves inwards by the same amounts.
    const int m = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + borderWidth_ + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    setContentsMargins(m, m, m, m);
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect r = rect();
    const auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        QColor topLeft = palette().color(QPalette::Light);
        QColor bottomRight = palette().color(QPalette::Dark);
        // A lowered bevel is a raised one with light and shadow exchanged. bvSpace draws in the
        // window's colour, so it takes up its width without being seen.
        if (cut == bvLowered)
            std::swap(topLeft, bottomRight);
        else if (cut == bvSpace)
            topLeft = bottomRight = palette().color(QPalette::Window);
        for (int i = 0; i < bevelWidth_; ++i) {
            p.setPen(topLeft);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(bottomRight);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            // Each turn draws one ring and shrinks the rectangle, so what comes next, be it a
            // ring, the border or the caption, lies inside it.
            r.adjust(1, 1, -1, -1);
        }
    };
    bevel(bevelOuter_);
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    bevel(bevelInner_);
    if (caption_.isEmpty())
        return;
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    flags |= alignment_ == taLeftJustify    ? Qt::AlignLeft
             : alignment_ == taRightJustify ? Qt::AlignRight
                                            : Qt::AlignHCenter;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(r, flags, caption_);
}

TImage::TImage(QWidget *parent) : TControlOf<QLabel>(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TImage::~TImage() = default;

void TImage::SetPicture(const QPixmap &picture)
{
    picture_ = picture;
    setPixmap(picture);
}

bool TImage::LoadFromFile(const QString &fileName)
{
    QPixmap picture;
    const bool ok = picture.load(fileName);
    // A file that cannot be read clears the picture rather than leaving the old one.
    SetPicture(ok ? picture : QPixmap());
    return ok;
}

void TImage::SetCenter(bool center)
{
    center_ = center;
    setAlignment(center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

QString TRadioGroup::TItems::operator[](int index) const
{
    CheckListIndex(index, Count());
    return group_.items_.at(index);
}

void TRadioGroup::TItems::Add(const QString &item)
{
    Insert(Count(), item);
}

void TRadioGroup::TItems::Insert(int index, const QString &item)
{
    // One more than the count is allowed, so that an index equal to Count() appends; Add() relies
    // on this.
    CheckListIndex(index, Count() + 1);
    QStringList items = group_.items_;
    items.insert(index, item);
    group_.SetItems(items);
}

void TRadioGroup::TItems::Delete(int index)
{
    CheckListIndex(index, Count());
    QStringList items = group_.items_;
    items.removeAt(index);
    group_.SetItems(items);
}

void TRadioGroup::TItems::Clear()
{
    group_.SetItems({});
}

TRadioGroup::TRadioGroup(QWidget *parent) : TControlOf<QGroupBox>(parent)
{
    buttons_ = new QButtonGroup(this);
    layout_ = new QGridLayout(this);
    // Clicks raise this signal, setChecked() does not, so SetItemIndex() changes the choice
    // without calling Click(). A click on the item already chosen is ignored.
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == itemIndex_)
            return;
        itemIndex_ = id;
        Application.Guard([this] { Click(); });
    });
}

TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::SetItems(const QStringList &items)
{
    items_ = items;
    // If the list gets too short, the last item is chosen: index 4 with 3 items left becomes 2,
    // and with none left -1, meaning no choice.
    if (itemIndex_ >= items_.size())
        itemIndex_ = int(items_.size()) - 1;
    rebuild();
}

void TRadioGroup::SetItemIndex(int index)
{
    // Any index outside the list means that nothing is chosen.
    itemIndex_ = index >= 0 && index < items_.size() ? index : -1;
    check();
}

void TRadioGroup::SetColumns(int columns)
{
    columns_ = qBound(1, columns, 16);
    rebuild();
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton *>(buttons_->button(index));
}

void TRadioGroup::Click()
{
    if (OnClick)
        OnClick(this);
}

void TRadioGroup::rebuild()
{
    for (QAbstractButton *b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    const int count = int(items_.size());
    // Rounded up, as the items fill one column from top to bottom before the next: 7 items in 3
    // columns give (7 + 2) / 3 = 3 rows, and item 4 goes to row 1 of column 1.
    const int perColumn = qMax(1, (count + columns_ - 1) / columns_);
    for (int i = 0; i < count; ++i) {
        auto *button = new QRadioButton(items_.at(i), this);
        // The button's id is its item's index; the click handler, Button() and check() depend on
        // that.
        buttons_->addButton(button, i);
        layout_->addWidget(button, i % perColumn, i / perColumn);
    }
    check();
}

void TRadioGroup::check()
{
    if (QAbstractButton *b = buttons_->button(itemIndex_)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // all of them are cleared.
    buttons_->setExclusive(false);
    for (QAbstractButton *b : buttons_->buttons())
        b->setChecked(false);
    buttons_->setExclusive(true);
}
