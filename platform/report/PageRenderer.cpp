#include "report/PageRenderer.h"

#include "report/ReportFonts.h"

#include <QPainter>
#include <QPen>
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
    PageDrawer(QPainter &painter, const PageStore &store) : painter_(painter), store_(store) {}

    void Text(const Page &page, const PageItem &item)
    {
        const TextStyle &style = store_.Style(item.ref);
        const QRectF box = rectOf(item.box);
        if (style.Opaque())
            painter_.fillRect(box, QColor::fromRgba(style.background));
        qreal x = box.x();
        if (item.Align() == TextAlign::Right)
            x = box.right() - item.extent;
        else if (item.Align() == TextAlign::Center)
            x = box.x() + (box.width() - item.extent) / 2.0;
        const bool clip = item.flags & TextClip;
        if (clip) {
            painter_.save();
            painter_.setClipRect(box, Qt::IntersectClip);
        }
        painter_.setFont(fontOf(item.ref));
        painter_.setPen(QColor::fromRgba(style.color));
        painter_.drawText(QPointF(x, box.y() + style.ascent), page.TextOf(item).toString());
        if (clip)
            painter_.restore();
    }

    void Line(const PageItem &item)
    {
        QPen pen(QColor::fromRgba(item.ref));
        pen.setWidthF(std::max<Micro>(1, item.extent));
        pen.setCapStyle(Qt::FlatCap);
        painter_.setPen(pen);
        painter_.drawLine(QPointF(item.box.x, item.box.y), QPointF(item.box.Right(), item.box.Bottom()));
    }

    void Rect(const PageItem &item)
    {
        if (item.extent > 0) {
            QPen pen(QColor::fromRgba(item.ref));
            pen.setWidthF(item.extent);
            painter_.setPen(pen);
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
    const QFont &fontOf(uint32_t style)
    {
        if (fonts_.size() <= style)
            fonts_.resize(style + 1);
        if (!fonts_[style].has_value())
            fonts_[style] = ReportFonts::Font(store_.Style(style));
        return *fonts_[style];
    }

    QPainter &painter_;
    const PageStore &store_;
    std::vector<std::optional<QFont>> fonts_;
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
