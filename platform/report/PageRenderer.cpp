#include "report/PageRenderer.h"

#include "report/ReportFonts.h"

#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

QRectF rectOf(const MicroRect &r)
{
    return QRectF(r.x, r.y, r.width, r.height);
}

class PageDrawer {
public:
    PageDrawer(QPainter &painter, const PageStore &store)
        : painter_(painter), store_(store), base_(painter.worldTransform())
    {
    }

    void Text(const Page &page, const PageItem &item)
    {
        const TextStyle &style = store_.Style(item.ref);
        const QRectF box = rectOf(item.box);
        if (style.Opaque() && !(isPaper(style.background) && !coversEarlierItem(page, item))) {
            useMicrometres();
            painter_.fillRect(box, QColor::fromRgba(style.background));
        }
        qreal x = box.x();
        if (item.Align() == TextAlign::Right)
            x = box.right() - item.extent;
        else if (item.Align() == TextAlign::Center)
            x = box.x() + (box.width() - item.extent) / 2.0;
        // A text well inside its box needs no clip.
        const bool clip = (item.flags & TextClip) &&
                          (x < box.x() || x + item.extent + style.em / 4 > box.right() ||
                           style.ascent + style.descent > item.box.height);
        const StyleFont &font = useTextStyle(item.ref);
        if (clip) {
            useMicrometres();
            painter_.save();
            painter_.setClipRect(box, Qt::IntersectClip);
        }
        // The characters stay in the page's pool: no copy.
        const QStringView chars = page.TextOf(item);
        const QString text = QString::fromRawData(chars.data(), chars.size());
        // The font's pixels scaled to micrometres, the origin on the baseline.
        painter_.setWorldTransform(QTransform(font.scale, 0, 0, font.scale, x, box.y() + style.ascent) * base_);
        painter_.drawText(QPointF(0, 0), text);
        if (clip)
            painter_.restore();  // in micrometres again
        else
            inMicrometres_ = false;
    }

    void Line(const PageItem &item)
    {
        useMicrometres();
        QPen pen(QColor::fromRgba(item.ref));
        pen.setWidthF(std::max<Micro>(1, item.extent));
        pen.setCapStyle(Qt::FlatCap);
        setPen(pen);
        painter_.drawLine(QPointF(item.box.x, item.box.y), QPointF(item.box.Right(), item.box.Bottom()));
    }

    void Rect(const PageItem &item)
    {
        useMicrometres();
        if (item.extent > 0) {
            QPen pen(QColor::fromRgba(item.ref));
            pen.setWidthF(item.extent);
            setPen(pen);
            painter_.setBrush(Qt::NoBrush);
            painter_.drawRect(rectOf(item.box));
        } else {
            painter_.fillRect(rectOf(item.box), QColor::fromRgba(item.ref));
        }
    }

    void Picture(const PageItem &item)
    {
        const PagePicture &picture = store_.Picture(item.ref);
        if (picture.image.isNull())
            return;
        useMicrometres();
        const QRectF frame = rectOf(item.box);
        QRectF target = frame;
        if (item.Fit() == PictureFit::Center) {
            target = QRectF(0, 0, picture.width, picture.height);
            target.moveCenter(frame.center());
        }
        painter_.save();
        painter_.setClipRect(frame, Qt::IntersectClip);
        painter_.drawImage(target, picture.image);
        painter_.restore();
    }

private:
    // Lines, rectangles, pictures and clips are drawn in micrometres, a text in
    // its font's pixels scaled to micrometres. A text leaves the painter in its
    // units until something else is drawn.
    void useMicrometres()
    {
        if (!inMicrometres_)
            painter_.setWorldTransform(base_);
        inMicrometres_ = true;
    }

    struct StyleFont {
        QFont font;
        qreal scale;  // micrometres a pixel of the font
    };

    // A painter's font and pen are set again only when the style changes:
    // each change costs a PDF its state operators.
    const StyleFont &useTextStyle(uint32_t style)
    {
        const StyleFont &font = fontOf(style);
        if (style != textStyle_) {
            painter_.setFont(font.font);
            painter_.setPen(QColor::fromRgba(store_.Style(style).color));
            textStyle_ = style;
        }
        return font;
    }

    void setPen(const QPen &pen)
    {
        painter_.setPen(pen);
        textStyle_ = kNoStyle;
    }

    static bool isPaper(QRgb colour) { return colour == qRgb(255, 255, 255); }

    // Whether an item painted before this one on the page reaches into its
    // box: only then does a white box change what the paper shows.
    static bool coversEarlierItem(const Page &page, const PageItem &item)
    {
        const MicroRect &b = item.box;
        for (const PageItem *other = page.items.data(); other != &item; ++other) {
            MicroRect o = other->box;
            if (other->kind == PageItem::Line) {
                // A line's box runs from one end to the other; add its pen.
                o = {std::min(o.x, o.Right()) - other->extent, std::min(o.y, o.Bottom()) - other->extent,
                     std::abs(o.width) + 2 * other->extent, std::abs(o.height) + 2 * other->extent};
            }
            if (o.x < b.Right() && b.x < o.Right() && o.y < b.Bottom() && b.y < o.Bottom())
                return true;
        }
        return false;
    }

    const StyleFont &fontOf(uint32_t style)
    {
        if (fonts_.size() <= style)
            fonts_.resize(style + 1);
        if (!fonts_[style].has_value()) {
            const TextStyle &s = store_.Style(style);
            fonts_[style] = StyleFont{ReportFonts::Font(s), ReportFonts::MicrosPerPixel(s)};
        }
        return *fonts_[style];
    }

    static constexpr uint32_t kNoStyle = UINT32_MAX;

    QPainter &painter_;
    const PageStore &store_;
    const QTransform base_;  // micrometres to the device
    std::vector<std::optional<StyleFont>> fonts_;
    uint32_t textStyle_ = kNoStyle;
    bool inMicrometres_ = true;
};

} // namespace

void PaintPage(QPainter &painter, const PageStore &store, int index, qreal pixelsPerMm)
{
    const Page &page = store.PageAt(index);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(pixelsPerMm / 1000.0, pixelsPerMm / 1000.0);
    PageDrawer drawer(painter, store);
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Text:
            drawer.Text(page, item);
            break;
        case PageItem::Line:
            drawer.Line(item);
            break;
        case PageItem::Rect:
            drawer.Rect(item);
            break;
        case PageItem::Picture:
            drawer.Picture(item);
            break;
        }
    }
    painter.restore();
}

QImage RenderPage(const PageStore &store, int index, qreal pixelsPerMm)
{
    const Page &page = store.PageAt(index);
    const int width = std::max(1, int(std::ceil(MmFromMicro(page.width) * pixelsPerMm)));
    const int height = std::max(1, int(std::ceil(MmFromMicro(page.height) * pixelsPerMm)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(std::lround(pixelsPerMm * 1000.0)));
    image.setDotsPerMeterY(int(std::lround(pixelsPerMm * 1000.0)));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, store, index, pixelsPerMm);
    return image;
}
