// The level association report over small trees of its own, on the engine
// the executable is built for: the outline it prints (which lines, in which
// order, how far indented, on which page) as the user previews it, and once
// as it is printed into a PDF file.

#include "LevelReportSupport.h"
#include "ModuleForms.h"
#include "ReportTestSupport.h"

#include "CGnosgar.h"
#include "ZFundarPk/Ufundar.h"
#include "forms/Application.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/Ugnosgar.h"
#include "reports/RGnOsgar.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

namespace {

struct Nodo {
    int rmt;
    int nivel;
    int codigo;
    int padre;
};

const QString kPie = QStringLiteral("Zembal By Velmora");
const QString kResumen = QString::fromUtf8("Número de Registros de Detalle:");

// Tree 10 of a company (3, "Empresa Tres", unless told), "Arbol de Prueba":
// level definitions at depths 1 to 8 for the codes 1, 2, 3, -1 and -2, each
// named "N<depth>.<code>", and the nodes given (rmt_osgar, depth, code,
// parent).
void arbolDePrueba(const ModuleDatabase &db, const std::vector<Nodo> &nodos, int empresa = 3,
                   const QString &nombre = QStringLiteral("Arbol de Prueba"))
{
    db.Exec("INSERT INTO gn_arbol (cod_empr, cod_arbo, ide_arbo, nom_arbo, can_nive, act_usua, act_hora, act_esta) "
            "VALUES (?, 10, 'CC', ?, 8, 'ARBOLERO', ?, 'M')",
            {empresa, nombre, QDateTime(QDate(2024, 5, 17), QTime(14, 25, 36))});
    for (int nivel = 1; nivel <= 8; ++nivel)
        for (int codigo : {1, 2, 3, -1, -2})
            db.Exec("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) "
                    "VALUES (?, 10, 'CC', ?, ?, ?, ?)",
                    {empresa, nivel, codigo, QStringLiteral("N%1.%2").arg(nivel).arg(codigo), nivel * 10 + codigo});
    for (const Nodo &n : nodos)
        db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, rmt_ante, "
                "act_usua, act_esta) VALUES (?, ?, 10, 'CC', ?, ?, ?, 'ADMIN', 'A')",
                {empresa, n.rmt, n.nivel, n.codigo, n.padre});
}

QStringList textos(const std::vector<LevelLine> &lineas)
{
    QStringList out;
    for (const LevelLine &l : lineas)
        out << l.text;
    return out;
}

// The report fixture: the module started on the maintenance tests' database
// with company 3 and its tree 10 added and chosen, a PDF file as the printer,
// and the server's fetches counted by provider.
class LevelReportTest : public ModuleForms {
protected:
    void SetUp() override
    {
        ModuleForms::SetUp();
        gBoUsuaAudi = false;
    }

    void TearDown() override
    {
        ModuleForms::TearDown();
        gBoUsuaAudi = false;
    }

    void iniciar(const std::vector<Nodo> &nodos)
    {
        db.Exec(
            "INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (3, 'Empresa Tres', '900.3', 'N')");
        arbolDePrueba(db, nodos);
        start();
        HookedServer::afterFetch = [this](const FetchRequest &r) { ++fetches[r.provider]; };
        elegirArbolDePrueba();
    }

    void elegirArbolDePrueba()
    {
        elegirEmpresa(3);
        elegirArbol(10);
        fetches.clear();
    }

    // The pages of a preview from the toolbar button.
    std::shared_ptr<const PageStore> vistaPrevia(QImage *shot = nullptr)
    {
        return PreviewPages([] { frmGnOsgar->spbPreview->click(); }, shot);
    }

    PdfPrinterScope printer;
    QMap<QString, int> fetches;
};

struct Caso {
    const char *nombre;
    std::vector<Nodo> nodos;
    QStringList lineas;        // "level code name node parent", in order
    std::vector<int> paginas;  // the page of each line; empty: all on page 1
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nombre;
}

// 28 top nodes, the last with a chain three levels deep under it: the level-2
// line still fits at the foot of page 1; the level-3 line would fit alone,
// but with the two bands it links to it does not, so it starts page 2.
Caso saltoDePagina()
{
    Caso c{"SaltoDePagina", {}, {}, {}};
    for (int i = 1; i <= 28; ++i) {
        c.nodos.push_back({i, 1, 1, 0});
        c.lineas << QStringLiteral("1 1 N1.1 %1 0").arg(i);
        c.paginas.push_back(1);
    }
    c.nodos.insert(c.nodos.end(), {{101, 2, 2, 28}, {102, 3, 3, 101}, {103, 4, 1, 102}});
    c.lineas << "2 2 N2.2 101 28"
             << "3 3 N3.3 102 101"
             << "4 1 N4.1 103 102";
    c.paginas.insert(c.paginas.end(), {1, 2, 2});
    return c;
}

const Caso kCasos[] = {
    {"SinNodosDeNivel1", {{50, 2, 1, 0}}, {}, {}},
    {"HojaSeguidaDeSuHermano",
     {{10, 1, 1, 0}, {11, 2, 1, 10}, {12, 2, 2, 10}},
     {"1 1 N1.1 10 0", "2 1 N2.1 11 10", "2 2 N2.2 12 10"},
     {}},
    {"HojaSeguidaDeLaLineaDeArriba",
     {{10, 1, 1, 0}, {11, 2, 1, 10}, {12, 3, 1, 11}, {20, 1, 2, 0}},
     {"1 1 N1.1 10 0", "2 1 N2.1 11 10", "3 1 N3.1 12 11", "1 2 N1.2 20 0"},
     {}},
    {"MasDeSieteNiveles",
     {{1, 1, 1, 0}, {2, 2, 2, 1}, {3, 3, 3, 2}, {4, 4, 1, 3}, {5, 5, 2, 4}, {6, 6, 3, 5}, {7, 7, 1, 6}, {8, 8, 2, 7}},
     {"1 1 N1.1 1 0", "2 2 N2.2 2 1", "3 3 N3.3 3 2", "4 1 N4.1 4 3", "5 2 N5.2 5 4", "6 3 N6.3 6 5", "7 1 N7.1 7 6"},
     {}},
    // Code 7 has no definition: the node and its child do not print.
    {"NodoSinDefinicion",
     {{10, 1, 1, 0}, {11, 2, 7, 10}, {12, 3, 1, 11}, {13, 2, 2, 10}},
     {"1 1 N1.1 10 0", "2 2 N2.2 13 10"},
     {}},
    {"CodigoNegativoEnElNivel1", {{10, 1, -1, 0}, {11, 2, 1, 10}, {20, 1, 1, 0}}, {"1 1 N1.1 20 0"}, {}},
    {"CodigoNegativoDebajoDelNivel1",
     {{10, 1, 1, 0}, {11, 2, -1, 10}, {12, 3, -2, 11}, {13, 2, 2, 10}},
     {"1 1 N1.1 10 0", "2 -1 N2.-1 11 10", "3 -2 N3.-2 12 11", "2 2 N2.2 13 10"},
     {}},
    // 11's parent does not exist, 12's is a node of level 1, not of level 2.
    {"PadreQueNoSeImprime",
     {{10, 1, 1, 0}, {11, 2, 1, 99}, {12, 3, 1, 10}, {13, 2, 1, 10}},
     {"1 1 N1.1 10 0", "2 1 N2.1 13 10"},
     {}},
    saltoDePagina(),
};

class LevelReportCases : public LevelReportTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(LevelReportCases, PrintsTheOutlineOfTheTree)
{
    const Caso &c = GetParam();
    iniciar(c.nodos);
    const auto pages = vistaPrevia();
    ASSERT_TRUE(pages);

    const std::vector<LevelLine> lineas = LevelLines(*pages);
    EXPECT_EQ(textos(lineas), c.lineas);
    for (size_t i = 0; i < lineas.size() && i < size_t(c.lineas.size()); ++i) {
        SCOPED_TRACE(lineas[i].text.toStdString());
        EXPECT_NEAR(lineas[i].nameLeft, NameLeft(lineas[i].text.section(u' ', 0, 0).toInt()), 0.01);
        EXPECT_EQ(lineas[i].page, c.paginas.empty() ? 1 : c.paginas[i]);
    }

    // The tree line on the first page, the count of tree lines on the last,
    // the footer on every page.
    EXPECT_EQ(LineWith(*pages, 1, QStringLiteral("ARBOL :")), QStringLiteral("ARBOL : 10 Arbol de Prueba"));
    EXPECT_EQ(AllTexts(*pages).count(QStringLiteral("ARBOL :")), 1);
    EXPECT_EQ(LineWith(*pages, pages->PageCount(), kResumen), kResumen + QStringLiteral(" 1"));
    for (int p = 1; p <= pages->PageCount(); ++p)
        EXPECT_FALSE(LineWith(*pages, p, kPie).isEmpty()) << "page " << p;
    EXPECT_EQ(pages->PageCount(), c.paginas.empty() ? 1 : c.paginas.back());

    // One tree row and, for its line, one answer for each level.
    EXPECT_EQ(fetches.value(QStringLiteral("DtsPArbol")), 1);
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(fetches.value(QStringLiteral("DtsPNivel%1").arg(n)), 1) << n;
}

INSTANTIATE_TEST_SUITE_P(Casos, LevelReportCases, ::testing::ValuesIn(kCasos),
                         [](const auto &info) { return std::string(info.param.nombre); });

TEST_F(LevelReportTest, SiblingsPrintInTheOrderTheProviderGaveThem)
{
    iniciar({{30, 1, 1, 0}, {10, 1, 2, 0}, {20, 1, 3, 0}, {13, 2, 1, 10}, {11, 2, 2, 10}, {12, 2, 3, 10}});
    const auto pages = vistaPrevia();
    ASSERT_TRUE(pages);

    // The order of the answers, as the level queries hold them after the run.
    QList<int> primeros, hijosDe10;
    for (const QVariant &v : Values(RptGnOSgar->QryNivel1, QStringLiteral("rmt_osgar")))
        primeros << v.toInt();
    RptGnOSgar->QryNivel2->SetFilter(QStringLiteral("rmt_ante = 10"));
    for (const QVariant &v : Values(RptGnOSgar->QryNivel2, QStringLiteral("rmt_osgar")))
        hijosDe10 << v.toInt();
    ASSERT_EQ(primeros.size(), 3);
    ASSERT_EQ(hijosDe10.size(), 3);

    QList<int> impresos;
    for (const LevelLine &l : LevelLines(*pages))
        impresos << l.text.section(u' ', 3, 3).toInt();
    QList<int> esperados;
    for (int top : primeros) {
        esperados << top;
        if (top == 10)
            esperados << hijosDe10;
    }
    EXPECT_EQ(impresos, esperados);
}

TEST_F(LevelReportTest, ACompanyTagOfZeroAsksForCompanyZeroAndTheHeaderShowsTheDefaultCompany)
{
    arbolDePrueba(db, {{70, 1, 2, 0}, {71, 2, 1, 70}}, 0, QStringLiteral("Arbol Empresa Cero"));
    iniciar({{10, 1, 1, 0}});
    Application.Tag = 0;
    const auto pages = vistaPrevia();
    ASSERT_TRUE(pages);
    EXPECT_EQ(LineWith(*pages, 1, QStringLiteral("ARBOL :")), QStringLiteral("ARBOL : 10 Arbol Empresa Cero"));
    EXPECT_EQ(textos(LevelLines(*pages)), QStringList({"1 2 N1.2 70 0", "2 1 N2.1 71 70"}));
    EXPECT_TRUE(AllTexts(*pages).contains(QStringLiteral("Empresa Uno")));
}

TEST_F(LevelReportTest, ASecondRunPrintsWhatTheFirstDid)
{
    iniciar({{10, 1, 1, 0}, {11, 2, 1, 10}, {12, 3, 1, 11}, {20, 1, 2, 0}});
    const auto first = vistaPrevia();
    ASSERT_TRUE(first);
    // Another tree in between, which leaves other filters and flags behind.
    elegirEmpresa(1);
    elegirArbol(1);
    const auto other = vistaPrevia();
    ASSERT_TRUE(other);
    EXPECT_EQ(LineWith(*other, 1, QStringLiteral("ARBOL :")), QStringLiteral("ARBOL : 1 Arbol Uno"));
    EXPECT_EQ(textos(LevelLines(*other)),
              QStringList({"1 1 Gerencia 10 0", "2 1 Contabilidad 20 10", "3 1 Caja 30 20", "2 2 Tesoreria 21 10",
                           "1 2 Operaciones 11 0", "2 3 Planta 40 11"}));
    elegirArbolDePrueba();
    const auto again = vistaPrevia();
    ASSERT_TRUE(again);
    EXPECT_EQ(textos(LevelLines(*again)), textos(LevelLines(*first)));
    EXPECT_EQ(textos(LevelLines(*again)).size(), 4);
}

TEST_F(LevelReportTest, TheAuditColumnsPrintTheTreeRowsAuditWhenOn)
{
    iniciar({{10, 1, 1, 0}});
    const auto off = vistaPrevia();
    ASSERT_TRUE(off);
    EXPECT_EQ(LineWith(*off, 1, QStringLiteral("ARBOL :")), QStringLiteral("ARBOL : 10 Arbol de Prueba"));
    for (const char *head : {"Usuario", "Hora", "Op."})
        EXPECT_FALSE(AllTexts(*off).contains(QString::fromUtf8(head))) << head;

    ZVeUnLoadDll();
    gBoUsuaAudi = true;
    start();
    elegirArbolDePrueba();
    const auto on = vistaPrevia();
    ASSERT_TRUE(on);
    const QString arbol = LineWith(*on, 1, QStringLiteral("ARBOL :"));
    EXPECT_TRUE(arbol.startsWith(QStringLiteral("ARBOL : 10 Arbol de Prueba ARBOLERO "))) << arbol.toStdString();
    EXPECT_TRUE(arbol.endsWith(QStringLiteral(" M"))) << arbol.toStdString();
    EXPECT_TRUE(arbol.contains(QStringLiteral("14:25"))) << arbol.toStdString();
    EXPECT_EQ(LineWith(*on, 1, QStringLiteral("Usuario")).section(u' ', -3), QStringLiteral("Usuario Hora Op."));
    // The level lines carry no audit columns.
    EXPECT_EQ(textos(LevelLines(*on)), QStringList({"1 1 N1.1 10 0"}));
}

TEST_F(LevelReportTest, TheDateFormatOfTheFooterNeverPrints)
{
    iniciar({{10, 1, 1, 0}});
    const auto pages = vistaPrevia();
    ASSERT_TRUE(pages);
    const QString formato = RptGnOSgar->QRLblForFecha->Caption();
    EXPECT_FALSE(formato.isEmpty());
    EXPECT_FALSE(AllTexts(*pages).contains(formato));
    const auto pie = FindText(*pages, 0, kPie);
    ASSERT_TRUE(pie);
    EXPECT_NEAR(pie->left, 10 + 108.48, 0.01);
}

TEST_F(LevelReportTest, PrintedIntoAPdfTheLinesStandAsOnThePage)
{
    iniciar({{10, 1, 1, 0}, {11, 2, 1, 10}, {12, 3, 1, 11}, {13, 4, 2, 12}, {20, 1, 2, 0}, {21, 2, 3, 20}});
    frmGnOsgar->spbReporte->click();
    ASSERT_GT(QFileInfo(printer.File()).size(), 0);

    const std::vector<PdfPageSize> sizes = PdfPages(printer.File());
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].width / kPointsPerMm, 279.4, 0.5);
    EXPECT_NEAR(sizes[0].height / kPointsPerMm, 215.9, 0.5);

    // Each name where its level puts it, one line below the other.
    const std::vector<PdfWord> words = PdfWords(printer.File());
    const QStringList nombres = {"N1.1", "N2.1", "N3.1", "N4.2", "N1.2", "N2.3"};
    double arriba = 0;
    for (const QString &nombre : nombres) {
        const auto w = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) { return w.text == nombre; });
        ASSERT_NE(w, words.end()) << nombre.toStdString();
        EXPECT_NEAR(w->xMin / kPointsPerMm, NameLeft(nombre.mid(1, 1).toInt()), 0.3) << nombre.toStdString();
        EXPECT_GT(w->yMin, arriba) << nombre.toStdString();
        arriba = w->yMin;
    }
    const QString texto = PdfLayoutText(printer.File());
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("ARBOL :\\s+10\\s+Arbol de Prueba"))))
        << texto.toStdString();
    const QImage pagina = PdfPageImage(printer.File(), 1, 100);
    EXPECT_TRUE(pagina.save(
        ArtifactDir()
        + QStringLiteral("/level-report-printed-%1.png").arg(QString::fromStdString(EngineName(TestEngine())))));
}

// The report as a user first meets it: the demo database, a tree of the
// default company, the preview from the toolbar.
TEST_F(LevelReportTest, ThePreviewOfADemoTreeShowsItsOutline)
{
    const TestDatabase demo(TestEngine(), /*demo*/ true);
    start(&demo.signOn());
    elegirArbol(2);
    QImage shot;
    const auto pages = PreviewPages([] { frmGnOsgar->spbPreview->click(); }, &shot);
    ASSERT_TRUE(pages);
    EXPECT_EQ(LineWith(*pages, 1, QStringLiteral("ARBOL :")),
              QString::fromUtf8("ARBOL : 2 Centros de Costo de Producción"));
    const std::vector<LevelLine> lineas = LevelLines(*pages);
    ASSERT_FALSE(lineas.empty());
    EXPECT_TRUE(lineas.front().text.startsWith(QStringLiteral("1 10 Planta Principal ")))
        << lineas.front().text.toStdString();
    EXPECT_GT(pages->PageCount(), 1);
    EXPECT_GT(GuardarCaptura(shot, QStringLiteral("level-report-preview")), 100);
}

}  // namespace
