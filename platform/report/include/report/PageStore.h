#pragma once
// The pages of a generated report, as device-independent primitives.
//
// Lengths are integer micrometres (1/1000 mm) from the page's top left corner;
// a page is stored as it is laid out (a landscape page is wider than high).
// A page holds its items in painting order: texts, lines, rectangles and
// pictures. Text styles (font and colours) and pictures are held once per
// store and named by index, so the logo of every page header is one picture.
// Once a page is finished nothing changes it: the preview, printing, the page
// file and the exports all read the same pages.

#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// Micrometres.
using Micro = int32_t;

constexpr Micro MicroFromMm(double mm)
{
    return Micro(mm * 1000.0 + (mm < 0 ? -0.5 : 0.5));
}
constexpr double MmFromMicro(Micro um)
{
    return um / 1000.0;
}

struct MicroRect {
    Micro x = 0;
    Micro y = 0;
    Micro width = 0;
    Micro height = 0;

    Micro Right() const { return x + width; }
    Micro Bottom() const { return y + height; }
    bool operator==(const MicroRect &) const = default;
};

// A font with its colours, as a report names it. The family is the name the
// report gives ("Arial", "Courier New"); ReportFonts maps it to an installed
// face. The metrics are those of that face, filled when the style is added.
struct TextStyle {
    QString family;
    int32_t centiPoints = 1000;  // size in 1/100 point
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QRgb color = qRgb(0, 0, 0);
    QRgb background = qRgba(255, 255, 255, 0);  // alpha 0: transparent

    // Filled by PageStore::AddStyle from the installed face.
    Micro em = 0;       // the font's size
    Micro ascent = 0;   // baseline below the top of a line
    Micro descent = 0;  // below the baseline

    bool Opaque() const { return qAlpha(background) != 0; }
    // Equal as a report names it (the metrics follow from that).
    bool SameAs(const TextStyle &other) const;
};

enum class TextAlign : uint8_t { Left, Right, Center };

enum TextFlag : uint8_t {
    TextClip = 0x1,  // a fixed box: what does not fit is cut off at its edges
};

enum class PictureFit : uint8_t {
    Center,   // natural size, centred in the frame, cut at the frame
    Stretch,  // fills the frame
};

struct PagePicture {
    QImage image;
    Micro width = 0;  // natural size
    Micro height = 0;
};

struct PageItem {
    enum Kind : uint8_t { Text, Line, Rect, Picture };

    Kind kind = Text;
    uint8_t align = 0;  // Text: TextAlign; Picture: PictureFit
    uint8_t flags = 0;  // Text: TextFlag bits
    uint8_t reserved = 0;
    // Text: style index; Picture: picture index; Line and Rect: colour (QRgb).
    uint32_t ref = 0;
    // Text, Rect, Picture: the box (a picture's frame). Line: from (x, y) to
    // (x + width, y + height).
    MicroRect box;
    // Text: the width of the text itself in its style (a right-aligned text
    // ends at the box's right edge, a centred one is centred in it).
    // Line: pen width. Rect: pen width of its outline, 0 for none (filled
    // with ref's colour).
    Micro extent = 0;
    // Text: its characters in the page's text pool.
    uint32_t textOffset = 0;
    uint32_t textLength = 0;

    TextAlign Align() const { return TextAlign(align); }
    PictureFit Fit() const { return PictureFit(align); }
};

struct Page {
    Micro width = 0;
    Micro height = 0;
    std::vector<PageItem> items;
    QString texts;  // the characters of every text item, one after another

    QStringView TextOf(const PageItem &item) const { return QStringView(texts).mid(item.textOffset, item.textLength); }
};

class PageStore {
public:
    PageStore() = default;
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;
    PageStore(PageStore &&) = default;
    PageStore &operator=(PageStore &&) = default;

    // The report's title, as the preview shows it.
    QString title;

    // --- Shared resources
    // The index of the style, added once; its metrics are filled from the
    // installed face.
    uint32_t AddStyle(const TextStyle &style);
    const std::vector<TextStyle> &Styles() const { return styles_; }
    const TextStyle &Style(uint32_t index) const { return styles_.at(index); }
    // The index of the picture, added once per distinct image (by content).
    uint32_t AddPicture(const QImage &image, Micro width, Micro height);
    const std::vector<PagePicture> &Pictures() const { return pictures_; }
    const PagePicture &Picture(uint32_t index) const { return pictures_.at(index); }

    // --- Pages. A page is built through BeginPage, the Add functions and
    // EndPage; the finished pages are read only.
    void BeginPage(Micro width, Micro height);
    bool PageOpen() const { return open_; }
    void AddText(const MicroRect &box, uint32_t style, QStringView text, Micro textWidth,
                 TextAlign align = TextAlign::Left, uint8_t flags = 0);
    void AddLine(Micro x1, Micro y1, Micro x2, Micro y2, Micro penWidth, QRgb color);
    void AddRect(const MicroRect &box, QRgb fill, Micro penWidth = 0);
    void AddPicture(const MicroRect &frame, uint32_t picture, PictureFit fit = PictureFit::Center);
    void EndPage();

    int PageCount() const { return int(pages_.size()); }
    const Page &PageAt(int index) const { return pages_.at(size_t(index)); }
    const std::vector<Page> &Pages() const { return pages_; }

    // Everything the store holds, in bytes (pages, texts, styles; pictures by
    // their pixels).
    size_t MemoryBytes() const;

    // Restores a store read from a file: the styles keep the metrics they
    // carry, pages are taken as they are. Raises EReportError when an item
    // names a style, a picture or characters that are not there.
    static PageStore FromParts(QString title, std::vector<TextStyle> styles, std::vector<PagePicture> pictures,
                               std::vector<Page> pages);

private:
    Page &current();

    std::vector<TextStyle> styles_;
    std::vector<PagePicture> pictures_;
    std::vector<qint64> pictureKeys_;
    std::vector<Page> pages_;
    bool open_ = false;
};
