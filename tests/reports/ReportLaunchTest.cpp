// The report commands of the main window over the maintenance tests'
// database: which sender previews and which prints, what the launch sets on
// the report, the printer's orientation, and the launch's failures.

#include "LevelReportSupport.h"
#include "ModuleForms.h"

#include "ZFundarPk/Ufundar.h"
#include "forms/Application.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/Ugnosgar.h"
#include "report/Report.h"
#include "reports/RGnOsgar.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>

namespace {

// Keeps a log of the fetches that reach the server, so that a test can tell which queries a launch
// ran, how often and with what parameters. A test calls iniciar first, acts on the main form, then
// asks pedidosA or ultimoA about the provider it cares about.
class ReportLaunchTest : public ModuleForms {
protected:
    void iniciar()
    {
        start();
        // The request is logged before the refusal is thrown, so a refused fetch counts as asked
        // for. The failure text names DtsPArbol whichever provider is set in fallar.
        HookedServer::afterFetch = [this](const FetchRequest &r) {
            pedidos.push_back(r);
            if (!fallar.isEmpty() && r.provider == fallar)
                throw EDatabaseError(QStringLiteral("DtsPArbol: the server refused"));
        };
        elegirArbol(1);
        // Starting up and choosing the tree row may fetch too; clearing here makes the counts
        // begin with the launch itself.
        pedidos.clear();
    }

    int pedidosA(const QString &provider) const
    {
        return int(std::count_if(pedidos.begin(), pedidos.end(),
                                 [&](const FetchRequest &r) { return r.provider == provider; }));
    }

    // Searches from the newest request back, so after two launches it gives the second one's. It
    // returns null if the provider was not asked. The pointer goes into pedidos, so it must be
    // used before another fetch or a clear changes the vector.
    const FetchRequest *ultimoA(const QString &provider) const
    {
        for (auto r = pedidos.rbegin(); r != pedidos.rend(); ++r)
            if (r->provider == provider)
                return &*r;
        return nullptr;
    }

    std::vector<FetchRequest> pedidos;
    // Name of the provider whose fetches are refused; while it is empty, none are.
    QString fallar;
};

// What the user does, and what comes of it.
struct Remitente {
    const char *nombre;
    // A plain function pointer, so the lambdas given for it capture nothing and reach the form
    // through the global frmGnOsgar when they are called. The table can therefore be built before
    // the form exists.
    void (*accion)();
    bool previews;
    bool prints;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Remitente. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Remitente &r, std::ostream *os)
{
    *os << r.nombre;
}

class ReportSenders : public ReportLaunchTest, public ::testing::WithParamInterface<Remitente> {};

TEST_P(ReportSenders, EachSenderPreviewsOrPrintsOrNeither)
{
    const Remitente &r = GetParam();
    PdfPrinterScope printer;
    iniciar();
    // PreviewPages performs the action and returns the pages shown, or null when no preview came
    // up, so one call serves the senders that preview and those that do not.
    const auto shown = PreviewPages(r.accion);
    EXPECT_EQ(shown != nullptr, r.previews);
    // QFileInfo gives size 0 for a file that does not exist, so the check also holds for a sender
    // that writes nothing.
    EXPECT_EQ(QFileInfo(printer.File()).size() > 0, r.prints);
    // Whatever the sender, the tree is read again and the run routine runs.
    EXPECT_EQ(pedidosA(QStringLiteral("DtsPArbol")), 1);
    EXPECT_TRUE(RptGnOSgar->QryArbol->Active());
    EXPECT_TRUE(RptGnOSgar->QryEmpresa->Active());
    EXPECT_EQ(RptGnOSgar->QCKReporte->ReportTitle(), QStringLiteral("GESTION GENERAL"));
    EXPECT_EQ(RptGnOSgar->QRLblDescripcion->Caption(), QString::fromUtf8("Asociación de Niveles"));
}

// The first four senders are a button and a menu item for the preview and the same pair for
// printing. The last passes some other button to GenerarReporte, which then prepares the report
// but neither shows nor prints it.
const Remitente kRemitentes[] = {
    {"spbPreview", [] { frmGnOsgar->spbPreview->click(); }, true, false},
    {"Imprimir3", [] { frmGnOsgar->Imprimir3->trigger(); }, true, false},
    {"spbReporte", [] { frmGnOsgar->spbReporte->click(); }, false, true},
    {"Imprimir1", [] { frmGnOsgar->Imprimir1->trigger(); }, false, true},
    {"OtroRemitente", [] { frmGnOsgar->GenerarReporte(frmGnOsgar->SpeedButton2); }, false, false},
};
INSTANTIATE_TEST_SUITE_P(Remitentes, ReportSenders, ::testing::ValuesIn(kRemitentes),
                         [](const auto &info) { return std::string(info.param.nombre); });

TEST_F(ReportLaunchTest, TheTreeQueryTakesTheCurrentCompanyAndTheCurrentTreeRow)
{
    PdfPrinterScope printer;
    iniciar();
    elegirArbol(2);
    // Drops the requests made while moving to tree 2, so that what is found below comes from the
    // launch.
    pedidos.clear();
    // A null sender matches neither the preview nor the print controls; the tree query still runs,
    // which is all that is needed here.
    frmGnOsgar->GenerarReporte(nullptr);
    const FetchRequest *arbol = ultimoA(QStringLiteral("DtsPArbol"));
    ASSERT_TRUE(arbol);
    ASSERT_EQ(arbol->params.size(), 3);
    EXPECT_EQ(arbol->params[0].name, QStringLiteral("CODEMPR"));
    EXPECT_EQ(arbol->params[0].type, ftSmallint);
    EXPECT_EQ(arbol->params[0].value.toInt(), 1);
    EXPECT_EQ(arbol->params[1].type, ftSmallint);
    EXPECT_EQ(arbol->params[1].value.toInt(), 2);
    EXPECT_EQ(arbol->params[2].value.toString(), QStringLiteral("CC"));
    EXPECT_EQ(RptGnOSgar->QryArbol->FieldByName(QStringLiteral("nom_arbo"))->AsString(), QStringLiteral("Arbol Dos"));

    // The company is the tag of the moment, whatever the tree row holds.
    Application.Tag = 0;
    // The current row still belongs to company 1, yet the query is sent with 0 and finds nothing.
    // The request is looked up again because this launch has added to pedidos and the earlier
    // pointer may no longer hold.
    frmGnOsgar->GenerarReporte(nullptr);
    EXPECT_EQ(ultimoA(QStringLiteral("DtsPArbol"))->params[0].value.toInt(), 0);
    EXPECT_TRUE(RptGnOSgar->QryArbol->IsEmpty());
}

TEST_F(ReportLaunchTest, EachLaunchReadsTheTreeAsTheServerHoldsItThen)
{
    PdfPrinterScope printer;
    iniciar();
    const auto antes = PreviewPages([] { frmGnOsgar->spbPreview->click(); });
    ASSERT_TRUE(antes);
    // The row is changed straight in the database, without telling the form. The first pages are
    // read after the second launch and still show the old name, so a prepared report keeps its
    // texts while a new launch fetches again.
    db.Exec("UPDATE gn_arbol SET nom_arbo = 'Arbol Renombrado' WHERE cod_empr = 1 AND cod_arbo = 1");
    const auto despues = PreviewPages([] { frmGnOsgar->spbPreview->click(); });
    ASSERT_TRUE(despues);
    EXPECT_EQ(LineWith(*antes, 1, QStringLiteral("ARBOL :")), QStringLiteral("ARBOL : 1 Arbol Uno"));
    EXPECT_EQ(LineWith(*despues, 1, QStringLiteral("ARBOL :")), QStringLiteral("ARBOL : 1 Arbol Renombrado"));
    EXPECT_EQ(pedidosA(QStringLiteral("DtsPArbol")), 2);
}

TEST_F(ReportLaunchTest, WithoutATreeRowNothingButThePageFurniturePrints)
{
    PdfPrinterScope printer;
    // The rows go before the form starts, and company 2 is chosen afterwards, so the form finds an
    // empty tree dataset. The assertion below makes sure of that before the launch is judged.
    db.Exec("DELETE FROM gn_arbol WHERE cod_empr = 2");
    iniciar();
    elegirEmpresa(2);
    ASSERT_TRUE(DtmGnOsgar->qryGnArbol->IsEmpty());
    pedidos.clear();
    const auto pages = PreviewPages([] { frmGnOsgar->spbPreview->click(); });
    ASSERT_TRUE(pages);
    const FetchRequest *arbol = ultimoA(QStringLiteral("DtsPArbol"));
    ASSERT_TRUE(arbol);
    // With no current row the launch still asks for the tree, with a code that reads as 0 and an
    // empty type, and gets no row back.
    EXPECT_EQ(arbol->params[1].value.toInt(), 0);
    EXPECT_EQ(arbol->params[2].value.toString(), QString());
    EXPECT_FALSE(AllTexts(*pages).contains(QStringLiteral("ARBOL :")));
    EXPECT_TRUE(LevelLines(*pages).empty());
    EXPECT_TRUE(AllTexts(*pages).contains(QStringLiteral("GESTION GENERAL")));
    // The level queries are not asked for.
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(pedidosA(QStringLiteral("DtsPNivel%1").arg(n)), 0) << n;
}

TEST_F(ReportLaunchTest, ThePageTakesThePrintersOrientationAndTheSetUpChangesIt)
{
    PdfPrinterScope printer(poPortrait);
    iniciar();
    const auto vertical = PreviewPages([] { frmGnOsgar->spbPreview->click(); });
    ASSERT_TRUE(vertical);
    EXPECT_EQ(vertical->PageAt(0).width, MicroFromMm(215.9));
    EXPECT_EQ(vertical->PageAt(0).height, MicroFromMm(279.4));

    // Stands in for the user in the set-up dialog: the callback changes the printer it is given,
    // and true means the dialog was accepted. The next preview then swaps the sides, 279.4 wide by
    // 215.9 high.
    presenter.PrinterSetupAnswer = [](QPrinter &p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    frmGnOsgar->PrepararPgina1->trigger();
    EXPECT_EQ(presenter.PrinterSetups, 1);
    const auto apaisada = PreviewPages([] { frmGnOsgar->spbPreview->click(); });
    ASSERT_TRUE(apaisada);
    EXPECT_EQ(apaisada->PageAt(0).width, MicroFromMm(279.4));
    EXPECT_EQ(apaisada->PageAt(0).height, MicroFromMm(215.9));
}

TEST_F(ReportLaunchTest, ACancelledPrinterSetUpChangesNothing)
{
    PdfPrinterScope printer(poPortrait);
    iniciar();
    // The callback turns the page before it returns false, so the check shows that changes made in
    // a cancelled dialog do not reach Printer().
    presenter.PrinterSetupAnswer = [](QPrinter &p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return false;
    };
    frmGnOsgar->PrepararPgina1->trigger();
    EXPECT_EQ(presenter.PrinterSetups, 1);
    EXPECT_EQ(Printer().Orientation(), poPortrait);
}

TEST_F(ReportLaunchTest, WithoutAPrinterTheLaunchEndsWithThePrintersError)
{
    // The reset drops the printer in use. A machine with a default printer would still have one,
    // and the error could not arise, so the test is skipped there.
    Printer().Reset();
    if (Printer().HasPrinter())
        GTEST_SKIP() << "this machine has a default printer";
    iniciar();
    const auto shown = PreviewPages([] { frmGnOsgar->spbPreview->click(); });
    EXPECT_FALSE(shown);
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_EQ(presenter.Messages[0].kind, TMessageKind::Exception);
    EXPECT_TRUE(presenter.Messages[0].text.contains(QStringLiteral("printer")))
        << presenter.Texts().join("").toStdString();
    presenter.Clear();
    // The title and description are set; the tree is not read.
    EXPECT_EQ(RptGnOSgar->QCKReporte->ReportTitle(), QStringLiteral("GESTION GENERAL"));
    EXPECT_EQ(RptGnOSgar->QRLblDescripcion->Caption(), QString::fromUtf8("Asociación de Niveles"));
    EXPECT_EQ(pedidosA(QStringLiteral("DtsPArbol")), 0);
}

TEST_F(ReportLaunchTest, AServerErrorOnTheTreeQueryEndsTheLaunchWithTheTreeQueryClosed)
{
    PdfPrinterScope printer;
    iniciar();
    // Set after iniciar, so that the start-up runs without refusals and the launch is what meets
    // the error.
    fallar = QStringLiteral("DtsPArbol");
    const auto shown = PreviewPages([] { frmGnOsgar->spbPreview->click(); });
    EXPECT_FALSE(shown);
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_TRUE(presenter.Messages[0].text.contains(QStringLiteral("the server refused")));
    presenter.Clear();
    // The failed open must leave the query closed, so that the next launch starts from a closed
    // query and not from one half open.
    EXPECT_FALSE(RptGnOSgar->QryArbol->Active());
    // The run routine never ran: the header company was not asked for.
    EXPECT_EQ(pedidosA(QStringLiteral("DtsPTemporal")), 0);
}

}  // namespace
