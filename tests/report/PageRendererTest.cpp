/*
 * Renders small hand-built pages and checks the pixels: a text's opaque background hides what was
 * painted earlier under its box and nothing beside it, bars drawn in place of characters stand
 * where the characters stand, and choosing bars leaves pictures, lines and rectangles as they
 * were. Each test fills a PageStore between BeginPage and EndPage and hands it to RenderPage.
 * Lengths in the store are thousandths of a millimetre, so a position becomes a pixel when divided
 * by 1000 and multiplied by the scale.
 */
#include "report/PageRenderer.h"
#include "report/PageStore.h"
#include "report/ReportFonts.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// One pixel is 0.1 mm, so the page of 100 mm in the box tests is 1000 pixels wide.
constexpr qreal kPixelsPerMm = 10;

// The default background has alpha 0, so the text has no box of its own colour; the box tests pass
// an opaque white instead.
TextStyle arial(QRgb color, QRgb background = qRgba(255, 255, 255, 0))
{
    TextStyle s;
    s.family = QStringLiteral("Arial");
    s.centiPoints = 1000;
    s.color = color;
    s.background = background;
    return s;
}

QPoint pixelAt(double xMm, double yMm)
{
    // Cuts down to the pixel that contains the point: 45.95 mm gives 459.5 and so row 459, which
    // spans 45.9 to 46.0 mm.
    return QPoint(int(xMm * kPixelsPerMm), int(yMm * kPixelsPerMm));
}

std::string nameOf(PageTexts texts)
{
    return texts == PageTexts::Characters ? "Characters" : "Bars";
}

// A line of black, 0.5 mm wide.
std::function<void(PageStore &)> line(double x1, double y1, double x2, double y2)
{
    // Captures by value, because the function runs long after the arguments of line are gone.
    return [=](PageStore &s) {
        s.AddLine(MicroFromMm(x1), MicroFromMm(y1), MicroFromMm(x2), MicroFromMm(y2), 500, qRgb(0, 0, 0));
    };
}

// What a page has under a white text box (20..60 mm across, 40..46 mm down).
struct CoverCase {
    const char *name;
    std::function<void(PageStore &)> paintBefore;
    QPointF probe;  // in millimetres
    // When false, the probe must still find dark ink, which shows that the box reaches no further
    // than its edges.
    bool hidden;    // the ink there is covered by the box
};

// Found by GoogleTest through the argument's namespace; a failure then prints the case's name.
void PrintTo(const CoverCase &c, std::ostream *os)
{
    *os << c.name;
}

class WhiteTextBox : public testing::TestWithParam<std::tuple<CoverCase, PageTexts>> {};

TEST_P(WhiteTextBox, HidesWhatWasPaintedBeforeItUnderItsBoxOnly)
{
    const auto &[c, texts] = GetParam();
    PageStore store;
    // The background is opaque, unlike the default of arial: this is what makes the later text
    // cover the earlier ink.
    const uint32_t white = store.AddStyle(arial(qRgb(0, 0, 0), qRgb(255, 255, 255)));
    store.BeginPage(MicroFromMm(100), MicroFromMm(100));
    c.paintBefore(store);
    // A blank text: only its box paints.
    store.AddText({MicroFromMm(20), MicroFromMm(40), MicroFromMm(40), MicroFromMm(6)}, white, u" ", 0);
    store.EndPage();

    const QImage page = RenderPage(store, 0, kPixelsPerMm, texts);
    // A covered pixel must be pure white, while ink left standing needs only to be darker than
    // mid-grey, so that a softened edge still passes.
    const QRgb probed = page.pixel(pixelAt(c.probe.x(), c.probe.y()));
    if (c.hidden)
        EXPECT_EQ(probed, qRgb(255, 255, 255));
    else
        EXPECT_LT(qGray(probed), 128);
}

// Six cases in two text modes give twelve tests, named like ALineAcrossTheBoxBars. In the pen case
// the line's middle, 46.2 mm, is below the box, yet its 0.6 mm pen covers 45.9 to 46.5 mm and so
// inks the box's last row, 459, where the probe looks. The line from off the page is probed twice,
// inside the box at 43 mm and above it at 38 mm.
INSTANTIATE_TEST_SUITE_P(
    PageRenderer, WhiteTextBox,
    testing::Combine(
        testing::Values(
            CoverCase{"ALineAcrossTheBox", line(0, 43, 100, 43), {40, 43}, true},
            CoverCase{"ALineBelowTheBoxStays", line(0, 48, 100, 48), {40, 48}, false},
            CoverCase{"ALineWhosePenReachesIntoTheBox",
                      [](PageStore &s) {
                          s.AddLine(0, MicroFromMm(46.2), MicroFromMm(100), MicroFromMm(46.2), 600, qRgb(0, 0, 0));
                      },
                      {40, 45.95},
                      true},
            CoverCase{"ARectangleFromFarAbove",
                      [](PageStore &s) {
                          s.AddRect({MicroFromMm(30), MicroFromMm(2), MicroFromMm(5), MicroFromMm(42)}, qRgb(0, 0, 0));
                      },
                      {32, 42},
                      true},
            CoverCase{"ALineFromOffThePageToBeyondIt", line(25, -10, 25, 200), {25, 43}, true},
            CoverCase{"ALineAboveTheBoxStays", line(25, -10, 25, 200), {25, 38}, false}),
        testing::Values(PageTexts::Characters, PageTexts::Bars)),
    [](const auto &info) { return std::string(std::get<0>(info.param).name) + nameOf(std::get<1>(info.param)); });

// The span of the pixels that are not paper, in pixels; empty when none.
QRect inkOf(const QImage &image)
{
    // Starts as an empty rectangle; uniting it with the first pixel gives that pixel's own
    // rectangle, so no starting corner is needed.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

class TextBars : public testing::TestWithParam<TextAlign> {};

// A thumbnail draws a text as a bar: where its characters stand, up from the
// baseline, in a lighter tone of its colour.
TEST_P(TextBars, StandWhereTheCharactersStand)
{
    PageStore store;
    const uint32_t red = store.AddStyle(arial(qRgb(255, 0, 0)));
    const TextStyle &style = store.Style(red);
    const QString text = QStringLiteral("NIVEL 1-1 Asociación");
    // Measured with the style as the store holds it. Both renderings and the expected columns
    // below use this one width.
    const Micro width = ReportFonts::TextWidth(style, text);
    const MicroRect box{MicroFromMm(10), MicroFromMm(10), MicroFromMm(80), style.ascent + style.descent};
    store.BeginPage(MicroFromMm(100), MicroFromMm(30));
    store.AddText(box, red, text, width, GetParam());
    store.EndPage();

    const QRect bar = inkOf(RenderPage(store, 0, kPixelsPerMm, PageTexts::Bars));
    const QRect characters = inkOf(RenderPage(store, 0, kPixelsPerMm));
    ASSERT_FALSE(bar.isEmpty());
    // The box runs from 10 to 90 mm. Left gives 10000, which is column 100; Right gives 90000 less
    // the width; Center puts half of the spare room on each side.
    const double left = GetParam() == TextAlign::Left    ? box.x
                        : GetParam() == TextAlign::Right ? box.Right() - width
                                                         : box.x + (box.width - width) / 2.0;
    EXPECT_NEAR(bar.left(), left / 1000 * kPixelsPerMm, 1);
    // QRect::right() is the last column inside, so one is added to get the edge; the same holds
    // for bottom() below.
    EXPECT_NEAR(bar.right() + 1, (left + width) / 1000 * kPixelsPerMm, 1);
    // The characters' ink lies within the bar's columns, up to their side bearings.
    EXPECT_GE(characters.left(), bar.left() - 3);
    EXPECT_LE(characters.right(), bar.right() + 3);
    // On the baseline, below the top of the capitals.
    const double baseline = MmFromMicro(box.y + style.ascent) * kPixelsPerMm;
    EXPECT_NEAR(bar.bottom() + 1, baseline, 1);
    // Rows count downwards, so a greater top means that the bar starts lower than the tallest
    // character.
    EXPECT_GT(bar.top(), characters.top());

    const QRgb tone = RenderPage(store, 0, kPixelsPerMm, PageTexts::Bars).pixel(bar.center());
    // Red mixed with white keeps its red at 255 and raises green and blue equally; 0 would be the
    // full colour and 255 plain paper.
    EXPECT_EQ(qRed(tone), 255);
    EXPECT_EQ(qGreen(tone), qBlue(tone));
    EXPECT_GT(qGreen(tone), 0);
    EXPECT_LT(qGreen(tone), 255);
}

INSTANTIATE_TEST_SUITE_P(PageRenderer, TextBars, testing::Values(TextAlign::Left, TextAlign::Right, TextAlign::Center),
                         [](const testing::TestParamInfo<TextAlign> &info) {
                             return std::string(info.param == TextAlign::Left    ? "Left"
                                                : info.param == TextAlign::Right ? "Right"
                                                                                 : "Center");
                         });

class BarsScale : public testing::TestWithParam<qreal> {};

// The page holds no text, so the two modes must agree pixel for pixel. At 0.4 pixels per
// millimetre the 0.4 mm line is just 0.16 of a pixel wide, where a difference in smoothing or pen
// width between the modes would show.
TEST_P(BarsScale, BarsChangeOnlyTheTexts)
{
    const qreal pixelsPerMm = GetParam();
    PageStore store;
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(qRgb(30, 90, 200));
    const uint32_t picture = store.AddPicture(logo, MicroFromMm(20), MicroFromMm(10));
    store.BeginPage(MicroFromMm(100), MicroFromMm(60));
    store.AddPicture({MicroFromMm(5), MicroFromMm(5), MicroFromMm(30), MicroFromMm(12)}, picture);
    store.AddLine(MicroFromMm(5), MicroFromMm(20), MicroFromMm(95), MicroFromMm(20), 400, qRgb(0, 0, 0));
    store.AddRect({MicroFromMm(5), MicroFromMm(25), MicroFromMm(40), MicroFromMm(10)}, qRgb(0, 0, 0), 300);
    store.AddRect({MicroFromMm(50), MicroFromMm(25), MicroFromMm(40), MicroFromMm(10)}, qRgb(220, 220, 220));
    store.EndPage();
    EXPECT_EQ(RenderPage(store, 0, pixelsPerMm, PageTexts::Bars), RenderPage(store, 0, pixelsPerMm)) << pixelsPerMm;
}

INSTANTIATE_TEST_SUITE_P(PageRenderer, BarsScale, testing::Values(0.4, 3.78, 10.0),
                         [](const testing::TestParamInfo<qreal> &info) {
                             // Test names may not hold a point, so 3.78 becomes PixelsPerMm3_78.
                             return "PixelsPerMm" + QString::number(info.param).replace(u'.', u'_').toStdString();
                         });

}  // namespace
