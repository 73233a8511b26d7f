#pragma once
// Panels, images and radio groups. Promoted widgets in .ui files: header
// "forms/ExtCtrls.h"; TPanel extends QFrame, TImage QLabel, TRadioGroup
// QGroupBox. The enumerated design properties take their values as numbers.

#include "forms/StdCtrls.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A container with an outer and an inner bevel and a caption drawn in the
// middle (aligned by Alignment). Its controls sit inside the bevels.
class TPanel : public TControlOf<QFrame> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int BevelInner READ bevelInnerValue WRITE setBevelInnerValue)
    Q_PROPERTY(int BevelOuter READ bevelOuterValue WRITE setBevelOuterValue)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(int Alignment READ alignmentValue WRITE setAlignmentValue)
    Q_PROPERTY(int Align READ alignValue WRITE setAlignValue)
public:
    explicit TPanel(QWidget *parent = nullptr);
    ~TPanel() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int bevelInnerValue() const { return bevelInner_; }
    void setBevelInnerValue(int v) { SetBevelInner(TBevelCut(v)); }
    int bevelOuterValue() const { return bevelOuter_; }
    void setBevelOuterValue(int v) { SetBevelOuter(TBevelCut(v)); }
    int alignmentValue() const { return alignment_; }
    void setAlignmentValue(int v) { SetAlignment(TAlignment(v)); }
    int alignValue() const { return Align(); }
    void setAlignValue(int v) { SetAlign(TAlign(v)); }
    void updateMargins();

    QString caption_;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};

// A picture.
class TImage : public TControlOf<QLabel> {
    Q_OBJECT
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
public:
    explicit TImage(QWidget *parent = nullptr);
    ~TImage() override;

    QPixmap Picture() const { return picture_; }
    void SetPicture(const QPixmap &picture);
    // False when the file holds no picture; the image is then empty.
    bool LoadFromFile(const QString &fileName);
    bool Stretch() const { return hasScaledContents(); }
    void SetStretch(bool stretch) { setScaledContents(stretch); }
    bool Center() const { return center_; }
    void SetCenter(bool center);

private:
    QPixmap picture_;
    bool center_ = false;
};

// A framed group of radio buttons, one per item, laid out in Columns columns
// (filled column by column). ItemIndex is the checked item, -1 for none;
// OnClick runs when the user checks an item.
class TRadioGroup : public TControlOf<QGroupBox> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QStringList Items READ ItemList WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
public:
    // The items, as the group's list of texts; changing them rebuilds the buttons.
    class TItems {
    public:
        int Count() const { return int(group_.items_.size()); }
        QString operator[](int index) const;
        void Add(const QString &item);
        void Insert(int index, const QString &item);
        void Delete(int index);
        void Clear();
        int IndexOf(const QString &item) const { return int(group_.items_.indexOf(item)); }
        void Assign(const QStringList &items) { group_.SetItems(items); }

    private:
        friend class TRadioGroup;
        explicit TItems(TRadioGroup &group) : group_(group) {}
        TRadioGroup &group_;
    };

    explicit TRadioGroup(QWidget *parent = nullptr);
    ~TRadioGroup() override;

    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }
    TItems &Items() { return itemsView_; }
    QStringList ItemList() const { return items_; }
    void SetItems(const QStringList &items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    // The radio button of item index (nullptr outside the items).
    QRadioButton *Button(int index) const;

    TNotifyEvent OnClick;

protected:
    // The user checked an item: raises OnClick.
    virtual void Click();

private:
    void rebuild();
    void check();

    QStringList items_;
    TItems itemsView_{*this};
    int itemIndex_ = -1;
    int columns_ = 1;
    QButtonGroup *buttons_ = nullptr;
    QGridLayout *layout_ = nullptr;
};
