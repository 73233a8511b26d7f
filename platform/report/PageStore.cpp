/*
 * Holds the pages of a report with the styles and pictures they share. Pages are built one at a
 * time between BeginPage and EndPage, and items go to the open page through current(), which
 * throws when there is none. An item carries no style, image or characters of its own, only an
 * index into the shared tables or a range of its page's text pool, so entries must keep their
 * places once handed out. FromParts builds a store from ready parts after checking those
 * references.
 */
#include "report/PageStore.h"

#include "report/ReportFonts.h"
#include "rtl/Exceptions.h"

#include <QHash>

// The em, ascent and descent are left out: AddStyle derives them from the font, so a style not yet
// measured still matches its stored twin.
bool TextStyle::SameAs(const TextStyle &other) const
{
    return family == other.family && centiPoints == other.centiPoints && bold == other.bold && italic == other.italic
           && underline == other.underline && strikeOut == other.strikeOut && color == other.color
           && background == other.background;
}

uint32_t PageStore::AddStyle(const TextStyle &style)
{
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i].SameAs(style))
            return uint32_t(i);
    TextStyle added = style;
    const FontMetricsMicro metrics = ReportFonts::Metrics(added);
    added.em = metrics.em;
    added.ascent = metrics.ascent;
    added.descent = metrics.descent;
    styles_.push_back(std::move(added));
    return uint32_t(styles_.size() - 1);
}

namespace {

// Equal keys only suggest equal images, so AddPicture still compares the images themselves.
qint64 imageKey(const QImage &image)
{
    const QImage::Format format = image.format();
    return qint64(qHashBits(image.constBits(), size_t(image.sizeInBytes()), size_t(format)))
           ^ (qint64(image.width()) << 32) ^ image.height();
}

}  // namespace

uint32_t PageStore::AddPicture(const QImage &image, Micro width, Micro height)
{
    const qint64 key = imageKey(image);
    // The cheap tests come first and the pixel comparison last. The same image at another width or
    // height gets its own entry.
    for (size_t i = 0; i < pictures_.size(); ++i)
        if (pictureKeys_[i] == key && pictures_[i].width == width && pictures_[i].height == height
            && pictures_[i].image == image)
            return uint32_t(i);
    pictures_.push_back({image, width, height});
    // Must stay in step with pictures_: the key of a picture has the same index.
    pictureKeys_.push_back(key);
    return uint32_t(pictures_.size() - 1);
}

void PageStore::BeginPage(Micro width, Micro height)
{
    if (open_)
        throw EReportError(QStringLiteral("A page is already being built"));
    pages_.push_back(Page{width, height, {}, {}});
    // Pages of a report are much alike: room for what the last one held.
    if (pages_.size() > 1) {
        // The new page is already at the back, so the one before it is at size() - 2. The
        // reference is taken after push_back, which may move the pages.
        const Page &last = pages_[pages_.size() - 2];
        pages_.back().items.reserve(last.items.size());
        pages_.back().texts.reserve(last.texts.size());
    }
    open_ = true;
}

// The reference holds only until BeginPage adds another page, since pages_ may then move.
Page &PageStore::current()
{
    if (!open_)
        throw EReportError(QStringLiteral("No page is being built"));
    return pages_.back();
}

void PageStore::AddText(const MicroRect &box, uint32_t style, QStringView text, Micro textWidth, TextAlign align,
                        uint8_t flags)
{
    Page &page = current();
    // Tested before anything is appended, so a refused text leaves the page unchanged.
    if (style >= styles_.size())
        throw EReportError(QStringLiteral("Text style %1 does not exist").arg(style));
    PageItem item;
    item.kind = PageItem::Text;
    item.align = uint8_t(align);
    item.flags = flags;
    item.ref = style;
    item.box = box;
    item.extent = textWidth;
    // Read before the append: with 12 characters in the pool, a text of 5 gets offset 12 and
    // length 5, and the pool grows to 17.
    item.textOffset = uint32_t(page.texts.size());
    item.textLength = uint32_t(text.size());
    page.texts.append(text);
    page.items.push_back(item);
}

void PageStore::AddLine(Micro x1, Micro y1, Micro x2, Micro y2, Micro penWidth, QRgb color)
{
    PageItem item;
    item.kind = PageItem::Line;
    item.ref = color;
    // Width and height keep their sign to preserve the direction: from x 100 to x 40 the width is
    // -60, so x is not always the left edge.
    item.box = {x1, y1, x2 - x1, y2 - y1};
    item.extent = penWidth;
    current().items.push_back(item);
}

void PageStore::AddRect(const MicroRect &box, QRgb fill, Micro penWidth)
{
    PageItem item;
    item.kind = PageItem::Rect;
    // PageRenderer uses this colour for the outline when penWidth is above zero, and for the
    // filling otherwise.
    item.ref = fill;
    item.box = box;
    item.extent = penWidth;
    current().items.push_back(item);
}

void PageStore::AddPicture(const MicroRect &frame, uint32_t picture, PictureFit fit)
{
    if (picture >= pictures_.size())
        throw EReportError(QStringLiteral("Picture %1 does not exist").arg(picture));
    PageItem item;
    item.kind = PageItem::Picture;
    // For a picture the align field holds the fit.
    item.align = uint8_t(fit);
    item.ref = picture;
    item.box = frame;
    current().items.push_back(item);
}

void PageStore::EndPage()
{
    Page &page = current();
    // Gives back what BeginPage reserved beyond this page's needs.
    page.items.shrink_to_fit();
    page.texts.squeeze();
    open_ = false;
}

// An estimate: pages and texts count by capacity, so unused room is included, and each image
// counts in full even if its pixels are shared with another QImage.
size_t PageStore::MemoryBytes() const
{
    size_t bytes = sizeof(*this);
    for (const TextStyle &s : styles_)
        bytes += sizeof(s) + size_t(s.family.capacity()) * sizeof(QChar);
    for (const PagePicture &p : pictures_)
        bytes += sizeof(p) + size_t(p.image.sizeInBytes());
    bytes += pictureKeys_.capacity() * sizeof(qint64);
    bytes += pages_.capacity() * sizeof(Page);
    for (const Page &page : pages_)
        bytes += page.items.capacity() * sizeof(PageItem) + size_t(page.texts.capacity()) * sizeof(QChar);
    return bytes;
}

PageStore PageStore::FromParts(QString title, std::vector<TextStyle> styles, std::vector<PagePicture> pictures,
                               std::vector<Page> pages)
{
    // Nothing is moved into the store until every item has passed; the first bad one throws,
    // naming its page counted from 1.
    for (size_t p = 0; p < pages.size(); ++p) {
        const Page &page = pages[p];
        for (const PageItem &item : page.items) {
            const auto refuse = [&](const QString &what) {
                throw EReportError(QStringLiteral("Page %1: %2").arg(p + 1).arg(what));
            };
            switch (item.kind) {
            case PageItem::Text:
                if (item.ref >= styles.size())
                    refuse(QStringLiteral("a text names style %1, which does not exist").arg(item.ref));
                if (item.align > uint8_t(TextAlign::Center))
                    refuse(QStringLiteral("a text has an unknown alignment"));
                // Added in 64 bits, as a 32-bit sum could wrap: offset 4294967295 and length 2
                // would give 1 and pass.
                if (quint64(item.textOffset) + item.textLength > quint64(page.texts.size()))
                    refuse(QStringLiteral("a text lies outside the page's characters"));
                break;
            case PageItem::Picture:
                if (item.ref >= pictures.size())
                    refuse(QStringLiteral("a picture names picture %1, which does not exist").arg(item.ref));
                if (item.align > uint8_t(PictureFit::Stretch))
                    refuse(QStringLiteral("a picture has an unknown fit"));
                break;
            // These keep a colour in ref, so there is no index to check.
            case PageItem::Line:
            case PageItem::Rect:
                break;
            default:
                refuse(QStringLiteral("an item of unknown kind %1").arg(int(item.kind)));
            }
        }
    }
    PageStore store;
    store.title = std::move(title);
    store.styles_ = std::move(styles);
    store.pictures_ = std::move(pictures);
    // Computed afresh in the order of pictures_, so that AddPicture can also find these pictures.
    // The styles' metrics are taken as given.
    for (const PagePicture &p : store.pictures_)
        store.pictureKeys_.push_back(imageKey(p.image));
    store.pages_ = std::move(pages);
    return store;
}
