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

// The box an item paints into: a line's box runs from one end to the other,
// its pen added.
MicroRect paintedBox(const PageItem &item)
{
    const MicroRect &o = item.box;
    if (item.kind != PageItem::Line)
        return o;
    return {std::min(o.x, o.Right()) - item.extent, std::min(o.y, o.Bottom()) - item.extent,
            std::abs(o.width) + 2 * item.extent, std::abs(o.height) + 2 * item.extent};
}

// For each item of the page, whether it is a text whose box an item painted
// before it reaches into. Each item is filed under the bands across the page
// that its box spans, in painting order, so a text is compared only with the
// items of its bands painted before it.
std::vector<bool> textsOverEarlierItems(const Page &page)
{
    constexpr Micro kBand = 5000;
    const int bands = std::max(1, page.height / kBand + 1);
    const auto bandsOf = [&](const MicroRect &r) {
        const auto band = [&](Micro y) { return std::clamp(int(std::floor(y / double(kBand))), 0, bands - 1); };
        return std::pair(band(std::min(r.y, r.Bottom())), band(std::max(r.y, r.Bottom())));
    };
    struct Filed {
        size_t item;
        MicroRect box;
    };
    // Where each band's items start, then the items band after band.
    std::vector<size_t> starts(size_t(bands) + 1);
    std::vector<MicroRect> boxes;
    boxes.reserve(page.items.size());
    for (const PageItem &item : page.items) {
        boxes.push_back(paintedBox(item));
        const auto [top, bottom] = bandsOf(boxes.back());
        for (int band = top; band <= bottom; ++band)
            ++starts[size_t(band) + 1];
    }
    for (size_t band = 1; band < starts.size(); ++band)
        starts[band] += starts[band - 1];
    std::vector<Filed> filed(starts.back());
    std::vector<size_t> next(starts.begin(), starts.end() - 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto [top, bottom] = bandsOf(boxes[i]);
        for (int band = top; band <= bottom; ++band)
            filed[next[size_t(band)]++] = {i, boxes[i]};
    }

    std::vector<bool> covers(page.items.size());
    for (size_t i = 0; i < page.items.size(); ++i) {
        if (page.items[i].kind != PageItem::Text)
            continue;
        const MicroRect &b = boxes[i];
        const auto [top, bottom] = bandsOf(b);
        for (int band = top; band <= bottom && !covers[i]; ++band)
            for (size_t f = starts[size_t(band)]; f < starts[size_t(band) + 1] && filed[f].item < i; ++f) {
                const MicroRect &o = filed[f].box;
                if (o.x < b.Right() && b.x < o.Right() && o.y < b.Bottom() && b.y < o.Bottom()) {
                    covers[i] = true;
                    break;
                }
            }
    }
    return covers;
}

class PageDrawer {
public:
    PageDrawer(QPainter &painter, const PageStore &store)
        : painter_(painter), store_(store), base_(painter.worldTransform())
    {}

    void Text(const Page &page, const PageItem &item)
    {
        const TextStyle &style = store_.Style(item.ref);
        const QRectF box = rectOf(item.box);
        fillBackground(page, item, style, box);
        const qreal x = textLeft(item, box);
        // A text well inside its box needs no clip.
        const bool clip = (item.flags & TextClip)
                          && (x < box.x() || x + item.extent + style.em / 4 > box.right()
                              || style.ascent + style.descent > item.box.height);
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

    // The text as a bar where its characters stand, from the baseline up to
    // about the height of a capital, in its colour toned down as far as
    // characters cover the paper.
    void TextBar(const Page &page, const PageItem &item)
    {
        const TextStyle &style = store_.Style(item.ref);
        const QRectF box = rectOf(item.box);
        fillBackground(page, item, style, box);
        const qreal height = style.em * kBarHeight;
        QRectF bar(textLeft(item, box), box.y() + style.ascent - height, item.extent, height);
        if (item.flags & TextClip)
            bar &= box;
        if (bar.isEmpty())
            return;
        useMicrometres();
        painter_.fillRect(bar, barColour(style));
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
    static constexpr qreal kBarHeight = 0.7;  // of the em
    static constexpr int kBarInk = 45;        // percent of the text's colour

    void fillBackground(const Page &page, const PageItem &item, const TextStyle &style, const QRectF &box)
    {
        if (style.Opaque() && !(isPaper(style.background) && !coversEarlierItem(page, item))) {
            useMicrometres();
            painter_.fillRect(box, QColor::fromRgba(style.background));
        }
    }

    static qreal textLeft(const PageItem &item, const QRectF &box)
    {
        if (item.Align() == TextAlign::Right)
            return box.right() - item.extent;
        if (item.Align() == TextAlign::Center)
            return box.x() + (box.width() - item.extent) / 2.0;
        return box.x();
    }

    static QColor barColour(const TextStyle &style)
    {
        // Over its background when it has one, over the paper otherwise.
        const QRgb under = style.Opaque() ? style.background : qRgb(255, 255, 255);
        const auto mix = [](int ink, int paper) { return (ink * kBarInk + paper * (100 - kBarInk)) / 100; };
        return QColor(mix(qRed(style.color), qRed(under)), mix(qGreen(style.color), qGreen(under)),
                      mix(qBlue(style.color), qBlue(under)));
    }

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
    // box: only then does a white box change what the paper shows. Found for
    // every text of the page at once.
    bool coversEarlierItem(const Page &page, const PageItem &item)
    {
        if (covers_.empty())
            covers_ = textsOverEarlierItems(page);
        return covers_[size_t(&item - page.items.data())];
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
    std::vector<bool> covers_;  // by item: a text over an item painted before it
};

}  // namespace

void PaintPage(QPainter &painter, const PageStore &store, int index, qreal pixelsPerMm, PageTexts texts)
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
            if (texts == PageTexts::Characters)
                drawer.Text(page, item);
            else
                drawer.TextBar(page, item);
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

QImage RenderPage(const PageStore &store, int index, qreal pixelsPerMm, PageTexts texts)
{
    const Page &page = store.PageAt(index);
    const int width = std::max(1, int(std::ceil(MmFromMicro(page.width) * pixelsPerMm)));
    const int height = std::max(1, int(std::ceil(MmFromMicro(page.height) * pixelsPerMm)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(std::lround(pixelsPerMm * 1000.0)));
    image.setDotsPerMeterY(int(std::lround(pixelsPerMm * 1000.0)));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, store, index, pixelsPerMm, texts);
    return image;
}
