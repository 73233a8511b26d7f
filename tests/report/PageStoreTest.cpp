/*
 * Exercises the page store, the font measures and the placing of rendered text and pictures.
 * Styles and pictures go into a store first and are answered by an index; items then name them by
 * that index between BeginPage and EndPage. PageStore::FromParts takes finished pages instead, so
 * it has to check what their items name. A text's width is measured once, apart from any
 * resolution, and goes into the store with the text, where the renderer has to keep to it.
 */
#include "report/PageStore.h"
#include "report/PageRenderer.h"
#include "report/ReportFonts.h"
#include "rtl/Exceptions.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TextStyle style(const char *family, int points, bool bold = false)
{
    TextStyle s;
    s.family = QString::fromUtf8(family);
    // Sizes are held in hundredths of a point, so 8 becomes 800.
    s.centiPoints = points * 100;
    s.bold = bold;
    return s;
}

// The leftmost and rightmost columns with ink, in millimetres.
std::pair<double, double> inkColumns(const QImage &image, qreal pixelsPerMm)
{
    // Without ink these values remain, and the answer has its left edge at the image's width and
    // its right edge at 0.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // One is added to the right column to get its far edge, so a single inked column has a width
    // of one pixel.
    return {left / pixelsPerMm, (right + 1) / pixelsPerMm};
}

TEST(PageStore, StylesAndPicturesAreHeldOnce)
{
    PageStore store;
    const uint32_t courier = store.AddStyle(style("Courier New", 8));
    const uint32_t arial = store.AddStyle(style("Arial", 8));
    EXPECT_NE(courier, arial);
    // A style equal to one already held gets the earlier index. The store also fills in ascent and
    // em, which the style passed in does not set: 8 points are 8 * 25.4 / 72 = 2.822 mm.
    EXPECT_EQ(store.AddStyle(style("Courier New", 8)), courier);
    EXPECT_GT(store.Style(courier).ascent, 0);
    EXPECT_EQ(store.Style(courier).em, MicroFromMm(8 * 25.4 / 72));

    QImage logo(8, 6, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QImage sameLogo(8, 6, QImage::Format_RGB32);  // another image of the same pixels
    sameLogo.fill(Qt::red);
    QImage other = logo.copy();
    other.setPixel(0, 0, qRgb(0, 0, 0));
    const uint32_t p = store.AddPicture(logo, 2000, 1500);
    // Pictures are matched by their pixels, not by the QImage object; one changed pixel is enough
    // for a new entry.
    EXPECT_EQ(store.AddPicture(sameLogo, 2000, 1500), p);
    EXPECT_NE(store.AddPicture(other, 2000, 1500), p);
    EXPECT_EQ(store.Pictures().size(), 2u);
}

TEST(PageStore, PagesKeepTheirItemsInOrder)
{
    PageStore store;
    const uint32_t s = store.AddStyle(style("Arial", 10));
    store.BeginPage(MicroFromMm(215.9), MicroFromMm(279.4));
    store.AddLine(0, 260, 195790, 260, 790, qRgb(0, 0, 0));
    store.AddText({1000, 2000, 30000, 4500}, s, u"Número", 12000);
    store.AddText({1000, 7000, 30000, 4500}, s, u"de Registros", 20000, TextAlign::Right);
    store.EndPage();
    // Items can be added to an open page only. The count of three below also shows that this
    // refused text left nothing behind.
    EXPECT_THROW(store.AddText({}, s, u"x", 1), EReportError);

    ASSERT_EQ(store.PageCount(), 1);
    const Page &page = store.PageAt(0);
    ASSERT_EQ(page.items.size(), 3u);
    EXPECT_EQ(page.items[0].kind, PageItem::Line);
    // The characters of a page lie in one string, and TextOf cuts out an item's share by its
    // offset and length.
    EXPECT_EQ(page.TextOf(page.items[1]), u"Número");
    EXPECT_EQ(page.TextOf(page.items[2]), u"de Registros");
    EXPECT_EQ(page.items[2].Align(), TextAlign::Right);
}

// A text item of one character of the page's text pool.
PageItem textItem(uint32_t style = 0, uint32_t textOffset = 0)
{
    PageItem text;
    text.kind = PageItem::Text;
    text.ref = style;
    text.textOffset = textOffset;
    // The pages built below hold the single character "x", so offset 0 is the only one that fits
    // this length.
    text.textLength = 1;
    return text;
}

PageItem itemOfKind(PageItem::Kind kind)
{
    PageItem item;
    item.kind = kind;
    return item;
}

struct RestoredItemCase {
    const char *name;
    PageItem item;
};

class PageStoreRestored : public ::testing::TestWithParam<RestoredItemCase> {};

TEST_P(PageStoreRestored, RefusesAnItemThatNamesNothing)
{
    std::vector<Page> pages{Page{1000, 1000, {GetParam().item}, QStringLiteral("x")}};
    // The store gets one style and no picture, so style index 0 is the only index that names
    // something.
    EXPECT_THROW(PageStore::FromParts({}, {style("Arial", 8)}, {}, std::move(pages)), EReportError);
}

// The offset 0xFFFFFFFF plus the length 1 wraps to 0 in 32 bits, so a check on that sum would let
// the item through; the comparison has to avoid the wrap.
INSTANTIATE_TEST_SUITE_P(PageStore, PageStoreRestored,
                         ::testing::Values(RestoredItemCase{"NoStyle", textItem(5)},
                                           RestoredItemCase{"CharactersPastThePool", textItem(0, 0xFFFFFFFFu)},
                                           RestoredItemCase{"NoPicture", itemOfKind(PageItem::Picture)},
                                           RestoredItemCase{"UnknownKind", itemOfKind(PageItem::Kind(9))}),
                         [](const ::testing::TestParamInfo<RestoredItemCase> &info) {
                             return std::string(info.param.name);
                         });

// The counterpart of the refusals above: the same page and style with an item that fits, so those
// refusals come from the item and not from the way the store is built.
TEST(PageStore, ARestoredStoreTakesAnItemThatNamesWhatItHolds)
{
    std::vector<Page> good{Page{1000, 1000, {textItem()}, QStringLiteral("x")}};
    EXPECT_EQ(PageStore::FromParts({}, {style("Arial", 8)}, {}, std::move(good)).PageCount(), 1);
}

TEST(ReportFonts, WindowsFamiliesMapToMetricCompatibleFaces)
{
    EXPECT_EQ(ReportFonts::Face(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(ReportFonts::Face(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(ReportFonts::Face(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(ReportFonts::Face(QStringLiteral("Courier")), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(ReportFonts::Face(QStringLiteral("MS Sans Serif")), QStringLiteral("Liberation Sans"));
    // Courier 8 is a fixed pitch of 0.6 em: ten characters are 16.93 mm.
    EXPECT_NEAR(MmFromMicro(ReportFonts::TextWidth(style("Courier", 8), u"0123456789")), 16.93, 0.01);
}

// The measure's shortcuts give the widths of measuring each text on its own:
// every pair of Latin-1 characters in the fixed pitch faces (ligatures and
// kerning would show there), and texts of the proportional ones measured twice.
TEST(ReportFonts, TheMeasureGivesTheWidthsOfMeasuringEachText)
{
    PageStore store;
    const std::vector<TextStyle> styles{style("Courier New", 8), style("Courier", 8, true), style("Arial", 10),
                                        style("Times New Roman", 9, true)};
    std::vector<uint32_t> indexes;
    for (const TextStyle &s : styles)
        indexes.push_back(store.AddStyle(s));
    TextMeasure measure(store);
    QString chars;
    // Leaves out the control characters 0x7f to 0x9f, which leaves 95 + 96 = 191 characters.
    for (char16_t c = 0x20; c < 0x100; ++c)
        if (c < 0x7f || c >= 0xa0)
            chars += QChar(c);
    // The first two styles are the fixed pitch ones, so the order of the list above matters. Each
    // face measures 191 * 12 * 3 = 6876 texts; the doubled character sets three in a row, as in
    // "ffi" or "ffl".
    for (size_t i = 0; i < 2; ++i) {
        const TextStyle &s = store.Style(indexes[i]);
        for (const QChar a : chars)
            for (const QChar b : QStringLiteral("fiflT.AVWo1 "))
                for (const QString &text : {QString(a) + b, QString(b) + a, QString(a) + b + b}) {
                    ASSERT_EQ(measure.Width(indexes[i], text), ReportFonts::TextWidth(s, text))
                        << s.family.toStdString() << " '" << text.toStdString() << "'";
                }
    }
    // The proportional faces start at index 2. The second round compares a width again that the
    // measure may have kept from the first.
    for (size_t i = 2; i < styles.size(); ++i)
        for (const QString &text :
             {QStringLiteral("AVATAR office"), QStringLiteral("Número de Registros"), QStringLiteral("Ŧƀ ǅ ﬁ")})
            for (int twice = 0; twice < 2; ++twice)
                EXPECT_EQ(measure.Width(indexes[i], text), ReportFonts::TextWidth(store.Style(indexes[i]), text));
    // The faces outlive a store: another store measures the same, also in
    // sizes whose fonts share a pixel size but not an em.
    PageStore later;
    // Made while the store is still empty: the measure has to find the styles that the loop adds
    // afterwards.
    TextMeasure again(later);
    // 1000 repeats the Arial 10 measured through the first store. 801, 802 and 803 share the pixel
    // size 177 though their ems differ, so a width kept by pixel size alone would be wrong for two
    // of them.
    for (const int centiPoints : {1000, 801, 802, 803}) {
        TextStyle s = style("Arial", 10);
        s.centiPoints = centiPoints;
        const uint32_t index = later.AddStyle(s);
        EXPECT_EQ(ReportFonts::Font(s).pixelSize(), centiPoints == 1000 ? 221 : 177);
        EXPECT_EQ(again.Width(index, u"AVATAR office"), ReportFonts::TextWidth(later.Style(index), u"AVATAR office"));
    }
}

// A text measured once lands where it was measured at any resolution.
class PageRendererScale : public ::testing::TestWithParam<qreal> {};

TEST_P(PageRendererScale, ATextCoversItsMeasuredWidth)
{
    const qreal dpi = GetParam();
    PageStore store;
    const uint32_t s = store.AddStyle(style("Arial", 10, true));
    const QString text = QStringLiteral("GESTION GENERAL Asociación de Niveles");
    // Measured once, with no resolution given; the three renderings must all fit this number.
    const Micro width = ReportFonts::TextWidth(store.Style(s), text);
    const Micro left = MicroFromMm(10), boxWidth = MicroFromMm(120);
    store.BeginPage(MicroFromMm(150), MicroFromMm(20));
    store.AddText({left, MicroFromMm(5), boxWidth, store.Style(s).ascent + store.Style(s).descent}, s, text, width,
                  TextAlign::Right);
    store.EndPage();

    const double right = MmFromMicro(left + boxWidth);
    // The text is set to the right of a box from 10 to 130 mm, so it should start at 130 mm less
    // its width. An error in scaling the width would move this edge and leave the right one in
    // place.
    const double textLeft = right - MmFromMicro(width);
    const qreal pxPerMm = dpi / 25.4;
    const auto [inkLeft, inkRight] = inkColumns(RenderPage(store, 0, pxPerMm), pxPerMm);
    // Ink lies within the advance, up to the side bearings and one pixel.
    const double slack = 0.25 + 1 / pxPerMm;
    EXPECT_NEAR(inkRight, right, slack) << dpi << " dpi";
    EXPECT_NEAR(inkLeft, textLeft, slack) << dpi << " dpi";
}

INSTANTIATE_TEST_SUITE_P(PageRenderer, PageRendererScale, ::testing::Values(96.0, 300.0, 600.0),
                         [](const ::testing::TestParamInfo<qreal> &info) {
                             return std::to_string(int(info.param)) + "dpi";
                         });

TEST(PageRenderer, ACentredPictureKeepsItsSizeAndIsCutAtTheFrame)
{
    PageStore store;
    QImage square(10, 10, QImage::Format_RGB32);
    square.fill(Qt::black);
    const uint32_t p = store.AddPicture(square, MicroFromMm(10), MicroFromMm(10));
    store.BeginPage(MicroFromMm(40), MicroFromMm(20));
    // The frame is 30 mm wide and 6 mm high around the point (20, 8) mm. The 10 mm square centred
    // there would cover 15 to 25 mm across and 3 to 13 mm down, and the frame cuts it to 5 to 11
    // mm down. In pixels the ink is therefore 150 to 250 across and 50 to 110 down, and the probes
    // below lie on either side of these edges.
    store.AddPicture({MicroFromMm(5), MicroFromMm(5), MicroFromMm(30), MicroFromMm(6)}, p);
    store.EndPage();
    const QImage page = RenderPage(store, 0, 10);  // 10 px a millimetre
    EXPECT_EQ(qGray(page.pixel(200, 80)), 0);      // centre of the frame
    EXPECT_EQ(qGray(page.pixel(140, 80)), 255);    // left of the centred 10 mm square
    EXPECT_EQ(qGray(page.pixel(160, 80)), 0);
    // The uncut square would reach up to row 30, so a missing cut shows here as black; row 115
    // does the same below the frame.
    EXPECT_EQ(qGray(page.pixel(200, 40)), 255);   // above the frame: cut off
    EXPECT_EQ(qGray(page.pixel(200, 115)), 255);  // below the frame
}

}  // namespace
