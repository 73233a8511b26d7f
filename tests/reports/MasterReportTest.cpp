/*
 * Runs the master report over database rows and compares the pages it lays out with expected
 * texts, places, lines and pictures. A test picks the company through Application.Tag, calls Run
 * with a dataset and the audit switch, then has QCKReporte->Prepare build the PageStore that the
 * helpers read. Run belongs after the tag and before Prepare, since it opens the company query and
 * binds the dataset and audit texts to be printed. One layout is also printed to PDF and read back
 * as text and as an image. Effects of a Run last into later runs on the same form.
 */
#include "ReportTestSupport.h"
#include "ReportsFixture.h"

#include "report/PageStore.h"
#include "rtl/SysUtils.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Places are in millimetres from the page's top left corner, margins included: of a left of 13.17,
// the margin makes up 10.
struct At {
    const char *text;
    double left;
    double top;
};

// Each text at its place on page 0: margins of 10 mm, the page header 24.61
// high, the column header 13.23, the footer's top at 279.4 - 10 - 10.85.
void expectTexts(const PageStore &store, std::initializer_list<At> texts)
{
    for (const At &at : texts) {
        // A missing text leaves this helper at ASSERT_TRUE, before t is dereferenced. The calling
        // test goes on all the same, because the assertion returns from the enclosing function and
        // no further.
        const auto t = FindText(store, 0, QString::fromUtf8(at.text));
        ASSERT_TRUE(t) << at.text;
        EXPECT_NEAR(t->left, at.left, 0.001) << at.text;
        EXPECT_NEAR(t->top, at.top, 0.001) << at.text;
    }
}

std::vector<const PageItem *> itemsOf(const PageStore &store, int page, PageItem::Kind kind)
{
    // The result points at the page's items instead of copying them, so the store has to outlive
    // it. The items keep their order on the page, which lets a test check lines[0] and lines[1] by
    // index.
    std::vector<const PageItem *> items;
    for (const PageItem &item : store.PageAt(page).items)
        if (item.kind == kind)
            items.push_back(&item);
    return items;
}

class MasterReportBands : public MasterReportTest, public testing::WithParamInterface<int> {};

// The header, column header, summary and footer of a run without audit
// columns, for a company with a logo (1) and one without (3).
TEST_P(MasterReportBands, StandWhereTheLayoutPutsThem)
{
    const int company = GetParam();
    // The tag has to be set before Run, which opens the company query for it. The caption below
    // takes the place of the form's own "Descripcion Informe".
    Application.Tag = company;
    report->QRLblDescripcion->SetCaption(QStringLiteral("Centros de Costo"));
    Run(nullptr, false, QString());
    const auto store = report->QCKReporte->Prepare();
    ASSERT_EQ(store->PageCount(), 1);
    EXPECT_EQ(MmFromMicro(store->PageAt(0).width), 215.9);
    EXPECT_EQ(MmFromMicro(store->PageAt(0).height), 279.4);

    const QString name = company == 1 ? QStringLiteral("Comercializadora Andina S.A.S.")
                                      : QStringLiteral("Agroindustrial Santa Rosa S.A.");
    const QString nit = company == 1 ? QStringLiteral("900.245.781-3") : QStringLiteral("891.102.557-1");
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    QStringList words = WordsOf(*store, 0);
    // The time of the run, at index 9, cannot be known beforehand. Its shape alone is checked and
    // it is then taken out, so that the rest can be compared as one list. The size check keeps
    // words[9] in range.
    ASSERT_GT(words.size(), 9);
    EXPECT_TRUE(words[9].contains(QRegularExpression("^\\d{1,2}:\\d{2}"))) << "the time: " << words[9].toStdString();
    words.removeAt(9);
    EXPECT_EQ(words, (QStringList{"Asociación de Niveles", "NIT:", "Centros de Costo", name, nit, "1",
                                  "Página:", "Fecha:", "Hora:", today, "Número de Registros de Detalle:", "0",
                                  "Zembal:", "GNOSGAR", "Usuario:", "ADMIN",
                                  "Formato Fecha:", FormatSettings.ShortDateFormat, "Trovalia"}));
    // A top is the band's top plus the text's offset in it. With no detail line the summary
    // follows the column header directly: 10 + 24.61 + 13.23 = 47.84, and 1.32 more gives 49.16.
    // The footer starts at 258.55, and 1.85 more gives 260.40.
    expectTexts(*store, {{"Asociación de Niveles", 31.17, 19.26},
                         {"NIT:", 126.68, 14.76},
                         {"Centros de Costo", 31.17, 23.76},
                         {"Página:", 184.89, 11.32},
                         {"1", 193.89, 11.32},
                         {"Fecha:", 184.89, 15.29},
                         {"Hora:", 184.89, 19.26},
                         {"Número de Registros de Detalle:", 123.77, 49.16},
                         {"0", 176.16, 49.16},
                         {"Zembal:", 13.17, 260.40},
                         {"GNOSGAR", 27.46, 260.40},
                         {"Usuario:", 50.48, 260.40},
                         {"ADMIN", 66.62, 260.40},
                         {"Formato Fecha:", 105.25, 260.40},
                         {"Trovalia", 173.25, 260.40}});
    const auto companyName = FindText(*store, 0, name);
    EXPECT_NEAR(companyName->left, 31.17, 0.001);
    EXPECT_NEAR(companyName->top, 13.97, 0.001);
    EXPECT_EQ(companyName->style->family, QStringLiteral("Times New Roman"));
    EXPECT_EQ(companyName->style->centiPoints, 1100);
    EXPECT_TRUE(companyName->style->bold);
    EXPECT_EQ(FindText(*store, 0, nit)->left, 134.35);
    EXPECT_EQ(FindText(*store, 0, today)->left, 193.89);
    EXPECT_EQ(FindText(*store, 0, today)->top, 15.29);
    EXPECT_TRUE(FindText(*store, 0, "Trovalia")->style->italic);
    EXPECT_EQ(FindText(*store, 0, "Zembal:")->style->family, QStringLiteral("Courier New"));
    // Opaque on white; auto-size: each box as wide as its text.
    for (const PlacedText &t : TextsOf(*store, 0)) {
        EXPECT_EQ(t.style->background, qRgb(255, 255, 255)) << t.text.toStdString();
        EXPECT_NEAR(t.width, t.textWidth, 0.001) << t.text.toStdString();
    }

    // The two rules of the column header, 198.44 mm long, 3 pixels wide.
    const auto lines = itemsOf(*store, 0, PageItem::Line);
    ASSERT_EQ(lines.size(), 2u);
    // Boxes are in micrometres: 35265 lies 0.655 mm below the column header's top at 34.61 mm. The
    // extent is the thickness, 3 pixels at 96 to the inch: 3 * 25.4 / 96 = 0.794 mm, or 794.
    EXPECT_EQ(lines[0]->box, (MicroRect{10000, 35265, 198440, 0}));
    EXPECT_EQ(lines[1]->box, (MicroRect{10000, 44535, 198440, 0}));
    EXPECT_EQ(lines[0]->extent, 794);

    // The logo, centred in its frame; a company without one prints none.
    const auto pictures = itemsOf(*store, 0, PageItem::Picture);
    if (company == 1) {
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0]->box, (MicroRect{10530, 10260, 19580, 22750}));
        EXPECT_EQ(pictures[0]->Fit(), PictureFit::Center);
    } else {
        EXPECT_TRUE(pictures.empty());
    }

    // The same on paper: printed into a PDF, read back, and drawn for people.
    const QString pdf = PrintToPdf("master.pdf");
    report->QCKReporte->PrintPages(*store);
    ExpectPdfShowsStore(pdf, *store);
    const QString text = PdfLayoutText(pdf);
    // Names and tax numbers hold dots, which a pattern would take for any character, hence the
    // escape. The " +" allows for however many spaces the text layout puts between two boxes.
    EXPECT_TRUE(text.contains(
        QRegularExpression(QRegularExpression::escape(name) + " +NIT: " + QRegularExpression::escape(nit))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Número de Registros de Detalle: +0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Zembal: +GNOSGAR +Usuario: +ADMIN +Formato Fecha:")))
        << text.toStdString();
    const QImage page = PdfPageImage(pdf, 1, 100);
    ASSERT_FALSE(page.isNull());
    // The company is part of the file name so that the second parameter's picture does not
    // overwrite the first's.
    page.save(QStringLiteral("%1/master-report-%2-company-%3.png").arg(ArtifactDir(), EngineTag()).arg(company));
    // Ink in the logo's frame only where there is a logo.
    int logoInk = 0;
    // At 100 pixels to the inch the frame covers rows 40 to 128 and columns 41 to 117. It ends
    // left of the header texts, which start at 31.17 mm, and above the first rule at 35.265 mm, so
    // their ink is not counted. A grey below 200 adds one.
    for (int y = int(10.26 * 100 / 25.4); y < int(33 * 100 / 25.4); ++y)
        for (int x = int(10.53 * 100 / 25.4); x < int(30 * 100 / 25.4); ++x)
            logoInk += qGray(page.pixel(x, y)) < 200;
    if (company == 1)
        EXPECT_GT(logoInk, 100);
    else
        EXPECT_EQ(logoInk, 0);
}

INSTANTIATE_TEST_SUITE_P(DemoCompanies, MasterReportBands, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int> &info) {
                             return info.param == 1 ? std::string("WithALogo") : std::string("WithoutALogo");
                         });

TEST_F(MasterReportTest, TheAuditColumnsPrintTheDataSetsRows)
{
    const auto tree = TreeQuery();
    ASSERT_EQ(tree->RecordCount(), 1);
    Run(tree.get(), true, QString());
    EXPECT_EQ(report->QCKReporte->DataSet(), tree.get());
    const auto store = report->QCKReporte->Prepare();
    const QString at = tree->FieldByName("act_hora")->DisplayText();
    ASSERT_FALSE(at.isEmpty());
    // One detail line of 6.09 mm now stands before the summary, moving its text from 49.16 to
    // 55.25. The heads sit 3.70 below the column header's top at 34.61, the row's texts 0.26 below
    // the detail's at 47.84.
    expectTexts(*store, {{"Usuario", 146.53, 38.31},
                         {"Hora", 166.37, 38.31},
                         {"Op.", 200.24, 38.31},
                         {"ADMIN", 146.00, 48.10},
                         {"A", 200.24, 48.10},
                         {"Número de Registros de Detalle:", 123.77, 55.25}});
    const QStringList words = WordsOf(*store, 0);
    // The count is the word after its label. Were the label missing, indexOf would give -1 and
    // word 0 would be compared, which fails the test without reading before the list.
    EXPECT_EQ(words.at(words.indexOf("Número de Registros de Detalle:") + 1), QStringLiteral("1"));
    const auto hour = FindText(*store, 0, at);
    ASSERT_TRUE(hour);
    // The box runs from 165.84 to 200.24, just where the next column's text starts, so a longer
    // hour has to be cut to keep off it.
    EXPECT_NEAR(hour->left, 165.84, 0.001);
    EXPECT_NEAR(hour->width, 34.40, 0.001);  // a fixed box that cuts what does not fit
    EXPECT_TRUE(hour->clipped);
}

// Off, the audit heads go blank and the texts hidden, and the report's own
// master dataset stays; on again later, the texts are bound again but stay
// hidden and the heads blank.
TEST_F(MasterReportTest, AuditColumnsOffStayOffForLaterRuns)
{
    const auto tree = TreeQuery();
    // Set by hand first, to show that a run given no dataset with the columns off leaves this one
    // in place.
    report->QCKReporte->SetDataSet(tree.get());
    Run(nullptr, false, QString());
    EXPECT_EQ(report->QCKReporte->DataSet(), tree.get());
    for (TQRLabel *head : {report->QRLblACT_USUA, report->QRLblACT_HORA, report->QRLblACT_ESTA})
        EXPECT_TRUE(head->Caption().isEmpty());
    auto store = report->QCKReporte->Prepare();
    QStringList words = WordsOf(*store, 0);
    // The list's contains compares whole entries, so the footer's "Usuario:" with its colon does
    // not count as the head.
    EXPECT_FALSE(words.contains("Usuario") || words.contains("A"));
    EXPECT_EQ(words.at(words.indexOf("Número de Registros de Detalle:") + 1), QStringLiteral("1"));

    // A second query object tells a fresh binding from one left over from before.
    const auto other = TreeQuery();
    Run(other.get(), true, QString());
    EXPECT_EQ(report->QCKReporte->DataSet(), other.get());
    for (TQRDBText *text : {report->QRDBTxtACT_USUA, report->QRDBTxtACT_HORA, report->QRDBTxtACT_ESTA}) {
        EXPECT_EQ(text->DataSet(), other.get());
        EXPECT_FALSE(text->Visible());
    }
    EXPECT_EQ(report->QRDBTxtACT_USUA->DataField(), QStringLiteral("ACT_USUA"));
    EXPECT_EQ(report->QRDBTxtACT_HORA->DataField(), QStringLiteral("ACT_HORA"));
    EXPECT_EQ(report->QRDBTxtACT_ESTA->DataField(), QStringLiteral("ACT_ESTA"));
    EXPECT_TRUE(report->QRLblACT_USUA->Caption().isEmpty());
    store = report->QCKReporte->Prepare();
    words = WordsOf(*store, 0);
    EXPECT_FALSE(words.contains("A") || words.contains("Usuario"));
}

TEST_F(MasterReportTest, AuditColumnsOnWithoutADataSetPrintNoDetailLine)
{
    // With the switch on the heads keep their captions, but without a dataset there is no row to
    // print or count, hence "Usuario" beside a count of 0.
    Run(nullptr, true, QString());
    EXPECT_EQ(report->QCKReporte->DataSet(), nullptr);
    const auto store = report->QCKReporte->Prepare();
    const QStringList words = WordsOf(*store, 0);
    EXPECT_TRUE(words.contains("Usuario"));
    EXPECT_EQ(words.at(words.indexOf("Número de Registros de Detalle:") + 1), QStringLiteral("0"));
}

TEST_F(MasterReportTest, ACompanyWithoutARowPrintsNoNameTaxNumberOrLogo)
{
    // No row has company 9, so the query ends up open but empty, and the page is still laid out.
    // The third word is the form's own caption with its trailing blanks, as this test sets none.
    Application.Tag = 9;
    Run(nullptr, false, QString());
    EXPECT_TRUE(report->QryEmpresa->Active());
    EXPECT_TRUE(report->QryEmpresa->IsEmpty());
    const auto store = report->QCKReporte->Prepare();
    const QStringList words = WordsOf(*store, 0);
    EXPECT_EQ(words.mid(0, 3), (QStringList{"Asociación de Niveles", "NIT:", "Descripcion Informe    "}));
    EXPECT_TRUE(itemsOf(*store, 0, PageItem::Picture).empty());
}

}  // namespace
