#include "OrdersReport.h"
#include "ReportTestSupport.h"

#include "report/Bands.h"
#include "report/PageStore.h"
#include "report/Printables.h"
#include "report/Report.h"
#include "report/ReportFonts.h"
#include "report/SystemData.h"
#include "rtl/Exceptions.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(Generator, BandEventsFollowTheRecordLoop)
{
    OrdersReport r;
    ASSERT_TRUE(r.report->Prepare());
    const QStringList expected{
        ">detail", "detail+Ana",   ">orders", "orders+100", ">lines", "lines+tornillo",
        ">lines",  "lines+tuerca", ">orders", "orders+101", ">lines", "lines-",  // an order without lines: once, vetoed
        ">detail", "detail+Beto",  ">orders", "orders-",    ">lines", "lines-",  // no order: each level once, vetoed
        ">detail", "detail+Carla", ">orders", "orders+300", ">lines", "lines+arandela",
    };
    EXPECT_EQ(r.events, expected);
}

TEST(Generator, TextsLandInTheirBoxes)
{
    OrdersReport r;
    const auto store = r.report->Prepare();
    ASSERT_EQ(store->PageCount(), 2);
    EXPECT_EQ(store->title, QStringLiteral("Pedidos"));
    EXPECT_EQ(WordsOf(*store, 0), (QStringList{"Clientes", "1", "Nombre", "Código", "Ana", "1", "100", "tornillo",
                                               "tuerca", "101", "Beto", "2", "Carla", "3", "Pie", "1"}));
    EXPECT_EQ(WordsOf(*store, 1), (QStringList{"Clientes", "2", "Nombre", "Código", "300", "arandela",
                                               "Clientes impresos:", "3", "Pie", "2"}));

    // Margins of 10 mm; page header 10, column header 5: the body starts at 25.
    struct Box {
        int page;
        const char *text;
        double left, top;
    };
    for (const Box &b :
         {Box{0, "Clientes", 10, 11}, Box{0, "Nombre", 10, 20.5}, Box{0, "Ana", 10, 25.5}, Box{0, "100", 15, 31.5},
          Box{0, "tornillo", 20, 36.5}, Box{0, "tuerca", 20, 40.5}, Box{0, "101", 15, 44.5}, Box{0, "Beto", 10, 49.5},
          Box{0, "Carla", 10, 55.5}, Box{0, "Pie", 10, 63}, Box{1, "300", 15, 25.5}, Box{1, "arandela", 20, 30.5},
          Box{1, "Clientes impresos:", 10, 35}, Box{1, "Pie", 10, 63}}) {
        const auto t = FindText(*store, b.page, QString::fromUtf8(b.text));
        ASSERT_TRUE(t) << b.text;
        EXPECT_NEAR(t->left, b.left, 0.001) << b.text;
        EXPECT_NEAR(t->top, b.top, 0.001) << b.text;
    }

    // An auto-size right-aligned text keeps the right edge of its box.
    const auto page = FindText(*store, 1, "2");
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->left + page->width, 10 + 70 + 20, 0.001);
    EXPECT_NEAR(page->width, page->textWidth, 0.001);
    EXPECT_FALSE(page->clipped);
    // A fixed box stays as it is and cuts its text.
    const auto code = FindText(*store, 0, "Código");
    EXPECT_NEAR(code->left, 70, 0.001);
    EXPECT_NEAR(code->width, 20, 0.001);
    EXPECT_TRUE(code->clipped);
    EXPECT_EQ(code->align, TextAlign::Right);
    // Fonts as the printables name them; one style for the texts that share one.
    EXPECT_EQ(FindText(*store, 0, "tornillo")->style->family, QStringLiteral("Courier New"));
    EXPECT_EQ(FindText(*store, 0, "100")->style, FindText(*store, 0, "tornillo")->style);
    EXPECT_TRUE(FindText(*store, 0, "Clientes")->style->bold);
}

TEST(Generator, TheDetailCountCountsPrintedDetailLines)
{
    OrdersReport r;
    r.vetoCustomer = 2;
    const auto store = r.report->Prepare();
    EXPECT_TRUE(r.events.contains("detail-Beto"));  // AfterPrint follows the veto too
    const QStringList words = WordsOf(*store, store->PageCount() - 1);
    EXPECT_EQ(words.at(words.indexOf("Clientes impresos:") + 1), QStringLiteral("2"));
}

// The master dataset missing (true) or empty (false).
class GeneratorNoMaster : public ::testing::TestWithParam<bool> {};

TEST_P(GeneratorNoMaster, PrintsNoDetailLineWithoutPrintIfEmpty)
{
    const bool missing = GetParam();
    OrdersReport r;
    if (missing)
        r.report->SetDataSet(nullptr);
    else
        r.customers->SetFilter("id < 0"), r.customers->SetFiltered(true);
    auto store = r.report->Prepare();
    ASSERT_EQ(store->PageCount(), 1);
    EXPECT_EQ(WordsOf(*store, 0),
              (QStringList{"Clientes", "1", "Nombre", "Código", "Clientes impresos:", "0", "Pie", "1"}));
    EXPECT_TRUE(r.events.isEmpty());
    if (missing)
        return;

    // With PrintIfEmpty the detail line and its sub-details run once.
    r.report->SetPrintIfEmpty(true);
    store = r.report->Prepare();
    EXPECT_EQ(r.events, (QStringList{">detail", "detail+", ">orders", "orders-", ">lines", "lines-"}));
    const QStringList words = WordsOf(*store, 0);
    EXPECT_EQ(words.at(words.indexOf("Clientes impresos:") + 1), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Generator, GeneratorNoMaster, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Missing" : "Empty");
                         });

TEST(Generator, AnErrorInABandEventEndsTheGenerationAndReachesTheCaller)
{
    OrdersReport r;
    r.lineBand->AfterPrint = [](TQRCustomBand *, bool) { throw EDatabaseError("lines: refused"); };
    try {
        r.report->Prepare();
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("lines: refused"));
    }
    // BeforePrint of the report can refuse the run: no pages at all.
    r.lineBand->AfterPrint = nullptr;
    r.report->BeforePrint = [](TQuickRep *, bool &print) { print = false; };
    EXPECT_EQ(r.report->Prepare(), nullptr);
}

TEST(Generator, HiddenAndDisabledThingsPrintNothing)
{
    OrdersReport r;
    r.lineBand->SetEnabled(false);  // its loop does not run
    r.columns->Printables()[0]->SetVisible(false);
    r.columns->Printables()[1]->SetEnabled(false);
    const auto store = r.report->Prepare();
    EXPECT_FALSE(r.events.contains(">lines"));
    EXPECT_FALSE(WordsOf(*store, 0).contains("Nombre"));
    EXPECT_FALSE(WordsOf(*store, 0).contains("Código"));
    EXPECT_FALSE(WordsOf(*store, 0).contains("tornillo"));
}

TEST(Generator, ADataTextIsBoundWhenItPrints)
{
    OrdersReport r;
    auto *name = static_cast<TQRDBText *>(r.detail->Printables()[0]);
    name->SetDataField("id");
    auto store = r.report->Prepare();
    EXPECT_EQ(WordsOf(*store, 0).mid(4, 2), (QStringList{"1", "1"}));
    name->SetDataSet(nullptr);
    store = r.report->Prepare();
    EXPECT_EQ(WordsOf(*store, 0).mid(4, 2), (QStringList{"1", "100"}));
    name->SetDataSet(r.customers.get());
    name->SetDataField("no_such_field");
    EXPECT_THROW(r.report->Prepare(), EDatabaseError);
}

// Each run prints what the printables and their datasets hold then: a label
// given another caption and font, a dataset opened again with other columns.
TEST(Generator, ASecondRunPrintsWhatThePrintablesHoldThen)
{
    OrdersReport r;
    const auto first = r.report->Prepare();
    auto *head = static_cast<TQRLabel *>(r.columns->Printables()[0]);
    head->SetCaption("Nombres");
    head->Font() = {"Times New Roman", 12, fsItalic};
    const DataPacket swapped({{"name", ftString, 20}, {"code", ftInteger, 0}, {"id", ftInteger, 0}},
                             {{"Eva", "Fabio"}, {7, 8}, {5, 6}}, 2);
    r.customers->SetData(swapped);
    const auto second = r.report->Prepare();

    EXPECT_EQ(WordsOf(*second, 0).mid(2, 5), (QStringList{"Nombres", "Código", "Eva", "5", "Fabio"}));
    const auto names = FindText(*second, 0, "Nombres");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->style->family, QStringLiteral("Times New Roman"));
    EXPECT_TRUE(names->style->italic);
    EXPECT_NEAR(names->textWidth, MmFromMicro(ReportFonts::TextWidth(*names->style, u"Nombres")), 0.0005);
    EXPECT_EQ(FindText(*first, 0, "Nombre")->style->family, QStringLiteral("Arial"));
}

QByteArray pngOf(int width, int height, int dotsPerMeter)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(Generator, ADataImageIsStoredOnceAndKeepsItsSize)
{
    // 100 x 50 pixels at 4000 dots a metre: 25 x 12.5 mm.
    auto logos = MemoryDataSet("logos", {{"logo", ftBlob}}, {{pngOf(100, 50, 4000)}});
    OrdersReport r(40);  // a short page: several pages, each with the logo
    new TQRDBImage(&r.owner, r.header,
                   {.left = 90, .top = 0, .width = 10, .height = 10, .dataSet = logos.get(), .dataField = "logo"});
    const auto store = r.report->Prepare();
    ASSERT_GT(store->PageCount(), 2);
    ASSERT_EQ(store->Pictures().size(), 1u);
    EXPECT_EQ(store->Picture(0).width, 25000);
    EXPECT_EQ(store->Picture(0).height, 12500);
    for (int p = 0; p < store->PageCount(); ++p) {
        int pictures = 0;
        for (const PageItem &item : store->PageAt(p).items)
            if (item.kind == PageItem::Picture) {
                ++pictures;
                EXPECT_EQ(item.box, (MicroRect{100000, 10000, 10000, 10000}));
                EXPECT_EQ(item.Fit(), PictureFit::Center);
            }
        EXPECT_EQ(pictures, 1) << "page " << p + 1;
    }

    // A resolution no picture means (here one dot a metre) counts as 96 dpi.
    logos = MemoryDataSet("logos", {{"logo", ftBlob}}, {{pngOf(96, 48, 1)}});
    static_cast<TQRDBImage *>(r.header->Printables().back())->SetDataSet(logos.get());
    const auto screen = r.report->Prepare();
    ASSERT_EQ(screen->Pictures().size(), 1u);
    EXPECT_EQ(screen->Picture(0).width, 25400);
    EXPECT_EQ(screen->Picture(0).height, 12700);
}

struct NoPictureCase {
    const char *name;
    QVariant value;
};

class GeneratorNoPicture : public ::testing::TestWithParam<NoPictureCase> {};

TEST_P(GeneratorNoPicture, ADataImagePrintsNothing)
{
    auto logos = MemoryDataSet("logos", {{"logo", ftBlob}}, {{GetParam().value}});
    OrdersReport r(40);
    new TQRDBImage(&r.owner, r.header,
                   {.left = 90, .top = 0, .width = 10, .height = 10, .dataSet = logos.get(), .dataField = "logo"});
    const auto none = r.report->Prepare();
    EXPECT_TRUE(none->Pictures().empty());
}

INSTANTIATE_TEST_SUITE_P(Generator, GeneratorNoPicture,
                         ::testing::Values(NoPictureCase{"NullField", QVariant(QMetaType(QMetaType::QByteArray))},
                                           NoPictureCase{"BytesOfNoPicture", QVariant(QByteArray("not a picture"))}),
                         [](const ::testing::TestParamInfo<NoPictureCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(Generator, AShapeIsALineAcrossTheMiddleOfItsBox)
{
    OrdersReport r;
    new TQRShape(&r.owner, r.columns, {.left = 0, .top = 0.26, .width = 198.44, .height = 0.79, .penWidth = 3});
    const auto store = r.report->Prepare();
    const Page &page = store->PageAt(0);
    const auto line =
        std::find_if(page.items.begin(), page.items.end(), [](const PageItem &i) { return i.kind == PageItem::Line; });
    ASSERT_NE(line, page.items.end());
    EXPECT_EQ(line->box, (MicroRect{10000, 20000 + 260 + 395, 198440, 0}));
    EXPECT_EQ(line->extent, 794);  // 3 pixels of a 96 dpi screen
}

}  // namespace
