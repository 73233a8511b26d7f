#pragma once
// Buttons with glyphs. A glyph is one picture holding NumGlyphs images side by
// side (up, disabled, down, stay down), whose bottom-left pixel's colour is
// transparent. Promoted widgets in .ui files: header "forms/Buttons.h";
// TBitBtn extends QPushButton, TSpeedButton QToolButton.

#include "forms/StdCtrls.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>

namespace zforms {
// The icon of a glyph: image 0 for the normal state, image 1 for the disabled.
QIcon GlyphIcon(const QPixmap &glyph, int numGlyphs);
}  // namespace zforms

// A push button with a glyph.
class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
public:
    explicit TBitBtn(QWidget *parent = nullptr);
    ~TBitBtn() override;

    QPixmap Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap &glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);

private:
    QPixmap glyph_;
    int numGlyphs_ = 1;
};

// A tool-bar button: it never takes the focus, so clicking it leaves the
// focused control where it is (no OnExit). Flat buttons show a frame only
// under the mouse.
class TSpeedButton : public TControlOf<QToolButton> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(QPixmap Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
public:
    explicit TSpeedButton(QWidget *parent = nullptr);
    ~TSpeedButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }
    QPixmap Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap &glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);

    // What a click does, from code: exceptions reach the caller.
    virtual void Click();

    TNotifyEvent OnClick;

private:
    void updateStyle();
    QPixmap glyph_;
    int numGlyphs_ = 1;
};
