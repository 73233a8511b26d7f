#include "forms/Buttons.h"

namespace zforms {

QIcon GlyphIcon(const QPixmap &glyph, int numGlyphs)
{
    QIcon icon;
    if (glyph.isNull())
        return icon;
    const int count = qBound(1, numGlyphs, 4);
    const int width = glyph.width() / count;
    if (width <= 0)
        return icon;
    QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent)
                line[x] = 0;
    }
    const auto part = [&](int i) { return QPixmap::fromImage(image.copy(i * width, 0, width, image.height())); };
    icon.addPixmap(part(0), QIcon::Normal);
    if (count > 1)
        icon.addPixmap(part(1), QIcon::Disabled);
    return icon;
}

}  // namespace zforms

TBitBtn::TBitBtn(QWidget *parent) : TButton(parent) {}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(const QPixmap &glyph)
{
    glyph_ = glyph;
    const QIcon icon = zforms::GlyphIcon(glyph_, numGlyphs_);
    setIcon(icon);
    if (!glyph_.isNull())
        setIconSize(QSize(glyph_.width() / qBound(1, numGlyphs_, 4), glyph_.height()));
}

void TBitBtn::SetNumGlyphs(int count)
{
    numGlyphs_ = qBound(1, count, 4);
    SetGlyph(glyph_);
}

TSpeedButton::TSpeedButton(QWidget *parent) : TControlOf<QToolButton>(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Application.Guard([this] { Click(); }); });
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetCaption(const QString &caption)
{
    setText(caption);
    updateStyle();
}

void TSpeedButton::SetGlyph(const QPixmap &glyph)
{
    glyph_ = glyph;
    setIcon(zforms::GlyphIcon(glyph_, numGlyphs_));
    if (!glyph_.isNull())
        setIconSize(QSize(glyph_.width() / qBound(1, numGlyphs_, 4), glyph_.height()));
    updateStyle();
}

void TSpeedButton::SetNumGlyphs(int count)
{
    numGlyphs_ = qBound(1, count, 4);
    SetGlyph(glyph_);
}

void TSpeedButton::updateStyle()
{
    if (glyph_.isNull())
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    else if (text().isEmpty())
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::Click()
{
    if (OnClick)
        OnClick(this);
}
