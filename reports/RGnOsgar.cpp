/*
 * Prints a tree of nodes up to seven levels deep, with one band per level below a line for the
 * tree itself. The constructor builds the datasets, bands, texts and event links on top of what
 * the master form has already made. During a run, the tree line's AfterPrint opens the seven level
 * queries, and the AfterPrint of a level band then filters the next level's query to the children
 * of the current node. The ImprimirNivel flags carry the decision between bands: AfterPrint sets
 * the flag of the level below, BeforePrint reads it and clears deeper ones when a level is empty.
 */
#include "reports/RGnOsgar.h"

#include "forms/Application.h"
#include "report/Report.h"
#include "report/SystemData.h"
#include "rtl/SysUtils.h"

// Null at start; the constructor does not set it, so whoever creates the form must assign it.
TRptGnOSgar *RptGnOSgar = nullptr;
// ImprimirNivelN says whether the band of level N may print. The flags are globals, one set for
// the whole program and not one per form, and they keep their last value between tree lines until
// a handler changes them.
bool ImprimirNivel1 = false, ImprimirNivel2 = false, ImprimirNivel3 = false, ImprimirNivel4 = false,
     ImprimirNivel5 = false, ImprimirNivel6 = false, ImprimirNivel7 = false;

namespace {

// The tables below have this length and the loops run to it. Another level needs a new entry in
// each table, with the dataset, band, label and text members behind it, and its own handlers.
constexpr int kNiveles = 7;

// Entry n - 1 is the flag of level n, so index n, as despuesDeNivel uses it, is the flag of the
// level below.
bool *const kImprimirNivel[kNiveles] = {&ImprimirNivel1, &ImprimirNivel2, &ImprimirNivel3, &ImprimirNivel4,
                                        &ImprimirNivel5, &ImprimirNivel6, &ImprimirNivel7};

// The members of each level, by level.
XClientDataSet *TRptGnOSgar::*const kQryNivel[kNiveles] = {
    &TRptGnOSgar::QryNivel1, &TRptGnOSgar::QryNivel2, &TRptGnOSgar::QryNivel3, &TRptGnOSgar::QryNivel4,
    &TRptGnOSgar::QryNivel5, &TRptGnOSgar::QryNivel6, &TRptGnOSgar::QryNivel7};
// Filled in the constructor after the level queries, since a source is built around its dataset.
TDataSource *TRptGnOSgar::*const kDtsNivel[kNiveles] = {
    &TRptGnOSgar::DtsNivel1, &TRptGnOSgar::DtsNivel2, &TRptGnOSgar::DtsNivel3, &TRptGnOSgar::DtsNivel4,
    &TRptGnOSgar::DtsNivel5, &TRptGnOSgar::DtsNivel6, &TRptGnOSgar::DtsNivel7};
// The constructor also reads this table one entry back, to find the band that a new band hangs
// under.
TQRSubDetail *TRptGnOSgar::*const kQRBndNiv[kNiveles] = {
    &TRptGnOSgar::QRBndNiv1, &TRptGnOSgar::QRBndNiv2, &TRptGnOSgar::QRBndNiv3, &TRptGnOSgar::QRBndNiv4,
    &TRptGnOSgar::QRBndNiv5, &TRptGnOSgar::QRBndNiv6, &TRptGnOSgar::QRBndNiv7};
// The label numbers run on from the heads and the tree label: level n has QRLabel(n + 6), so level
// 1 has QRLabel7 and level 7 has QRLabel13.
TQRLabel *TRptGnOSgar::*const kEtiquetaNivel[kNiveles] = {
    &TRptGnOSgar::QRLabel7,  &TRptGnOSgar::QRLabel8,  &TRptGnOSgar::QRLabel9, &TRptGnOSgar::QRLabel10,
    &TRptGnOSgar::QRLabel11, &TRptGnOSgar::QRLabel12, &TRptGnOSgar::QRLabel13};
// cod_nive, nom_nive, rmt_osgar and rmt_ante of each level.
TQRDBText *TRptGnOSgar::*const kTextosNivel[kNiveles][4] = {
    {&TRptGnOSgar::QRDBText3, &TRptGnOSgar::QRDBText4, &TRptGnOSgar::QRDBText5, &TRptGnOSgar::QRDBText6},
    {&TRptGnOSgar::QRDBText7, &TRptGnOSgar::QRDBText8, &TRptGnOSgar::QRDBText9, &TRptGnOSgar::QRDBText10},
    {&TRptGnOSgar::QRDBText11, &TRptGnOSgar::QRDBText12, &TRptGnOSgar::QRDBText13, &TRptGnOSgar::QRDBText14},
    {&TRptGnOSgar::QRDBText15, &TRptGnOSgar::QRDBText16, &TRptGnOSgar::QRDBText17, &TRptGnOSgar::QRDBText18},
    {&TRptGnOSgar::QRDBText19, &TRptGnOSgar::QRDBText20, &TRptGnOSgar::QRDBText21, &TRptGnOSgar::QRDBText22},
    {&TRptGnOSgar::QRDBText23, &TRptGnOSgar::QRDBText24, &TRptGnOSgar::QRDBText25, &TRptGnOSgar::QRDBText26},
    {&TRptGnOSgar::QRDBText27, &TRptGnOSgar::QRDBText28, &TRptGnOSgar::QRDBText29, &TRptGnOSgar::QRDBText30}};
// The left edge of nom_nive: one step of 4.233 mm further right per level.
constexpr double kSangriaNivel[kNiveles] = {29.63, 33.87, 38.10, 42.33, 46.57, 50.80, 55.03};

// The column heads use Arial, the level bands Courier and the tree line bold Courier.
const TQRFont kArial8{.Name = QStringLiteral("Arial"), .Size = 8, .Color = clWindowText};
const TQRFont kCourier8{.Name = QStringLiteral("Courier"), .Size = 8, .Color = clWindowText};
const TQRFont kCourier8Bold{.Name = QStringLiteral("Courier"), .Size = 8, .Style = fsBold, .Color = clWindowText};

// Makes one dataset that belongs to owner. A null filter leaves it unfiltered, as for Query1.
// Otherwise Filtered is turned on here for good, so despuesDeNivel only has to replace the filter
// text to change which rows show.
XClientDataSet *dataSet(QObject *owner, const char *name, const char *provider, const char *filter)
{
    auto *ds = new XClientDataSet(owner);
    ds->setObjectName(QString::fromUtf8(name));
    ds->SetProviderName(QString::fromUtf8(provider));
    ds->SetCompany(0);
    ds->SetXAuditFields(true);
    if (filter) {
        ds->SetFilter(QString::fromUtf8(filter));
        ds->SetFiltered(true);
    }
    return ds;
}

// Replaces the whole command text; clearing first keeps lines from an earlier call out of the
// statement.
void setSql(XClientDataSet *ds, const QStringList &lines)
{
    ds->SQL().Clear();
    for (const QString &line : lines)
        ds->SQL().Add(line);
}

// The tree and level queries' parameters, bound by position.
void defineParams(XClientDataSet *ds)
{
    // The order is a contract with DetailBand1AfterPrint, which passes its values as company, tree
    // code and tree id; AbrirConParametros matches them by index, not by name.
    ds->DefineParams({{"CODEMPR", ftSmallint}, {"CODARBO", ftSmallint}, {"IDEARBO", ftString}});
}

// The command text of the level query of depth n; below the first an empty
// line ends it.
QStringList nivelSql(int n)
{
    // The join with gn_nivel supplies nom_nive and matches on all five key columns, so a node
    // without a matching gn_nivel row is left out. The depth is written into the text as a number,
    // which lets the seven queries share the same three parameters.
    QStringList lines{QStringLiteral("select a.cod_empr, a.rmt_osgar, a.cod_arbo, a.ide_arbo, a.num_nive, a.cod_nive,"),
                      QStringLiteral("       a.rmt_ante, b.nom_nive, a.act_usua, a.act_hora, a.act_esta"),
                      QStringLiteral("from gn_osgar a, gn_nivel b"),
                      QStringLiteral("where a.cod_empr = :CODEMPR"),
                      QStringLiteral("  and a.cod_arbo = :CODARBO"),
                      QStringLiteral("  and a.ide_arbo = :IDEARBO"),
                      QStringLiteral("  and a.num_nive = %1").arg(n),
                      QStringLiteral("  and a.cod_empr = b.cod_empr"),
                      QStringLiteral("  and a.cod_arbo = b.cod_arbo"),
                      QStringLiteral("  and a.ide_arbo = b.ide_arbo"),
                      QStringLiteral("  and a.num_nive = b.num_nive"),
                      QStringLiteral("  and a.cod_nive = b.cod_nive")};
    if (n > 1)
        lines << QString();
    return lines;
}

// Declares the fields in the order of the select list in nivelSql. Object names are the dataset's
// name plus the column, for example QryNivel3rmt_osgar, so the dataset must have been named before
// this call.
void defineNivelFields(XClientDataSet *ds)
{
    const QString q = ds->objectName();
    const auto def = [&q](const char *column, TFieldType type, int size = 0) {
        return TFieldDef{
            .name = QString::fromUtf8(column), .type = type, .size = size, .objectName = q + QString::fromUtf8(column)};
    };
    ds->DefineFields({def("cod_empr", ftSmallint), def("rmt_osgar", ftInteger), def("cod_arbo", ftSmallint),
                      def("ide_arbo", ftString, 2), def("num_nive", ftSmallint), def("cod_nive", ftSmallint),
                      def("rmt_ante", ftInteger), def("nom_nive", ftString, 40), def("ACT_USUA", ftString, 8),
                      def("ACT_HORA", ftDateTime), def("ACT_ESTA", ftString, 1)});
}

// Wraps ds in a named source owned by owner; ds must already exist.
TDataSource *dataSource(QObject *owner, const QString &name, TDataSet *ds)
{
    auto *source = new TDataSource(ds, owner);
    source->setObjectName(name);
    return source;
}

}  // namespace

// The components as data, one line each.
// clang-format off
TRptGnOSgar::TRptGnOSgar(TComponent *owner) : TRptReporteMaestro(owner)
{
    // The master's constructor has already run and named the form RptReporteMaestro; this gives it
    // its own name.
    SetName(QStringLiteral("RptGnOSgar"));
    setObjectName(Name());
    SetCaption(QStringLiteral("RptGnOSgar"));

    // --- Datasets
    Query1 = dataSet(this, "Query1", "Query1", nullptr);
    setSql(Query1, {QStringLiteral("select nom_empr,nit_empr,bmp_repo from gn_empre"), QStringLiteral("where"),
                    QStringLiteral("cod_empr = :CODEMPR")});
    // This query takes only the company and is not opened by the handlers of this report.
    Query1->DefineParams({{"CODEMPR", ftInteger}});
    DtsEmpresa = dataSource(this, QStringLiteral("DtsEmpresa"), Query1);
    PrinterSetupDialog2 = new TPrinterSetupDialog(this);
    PrinterSetupDialog2->setObjectName(QStringLiteral("PrinterSetupDialog2"));

    // The tree query drives the report: each of its records gives one tree line with the level
    // bands below it. Its parameters are the same three as those of the level queries.
    QryArbol = dataSet(this, "QryArbol", "DtsPArbol", "cod_arbo >= 0");
    setSql(QryArbol, {QStringLiteral("select cod_empr, cod_arbo, ide_arbo, nom_arbo, act_usua, act_hora, act_esta"),
                      QStringLiteral("from gn_arbol"), QStringLiteral("where cod_empr = :CODEMPR"),
                      QStringLiteral("    and cod_arbo = :CODARBO"), QStringLiteral("    and ide_arbo = :IDEARBO")});
    defineParams(QryArbol);
    QryArbol->DefineFields({
        {.name = "cod_empr", .type = ftSmallint, .objectName = "QryArbolcod_empr"},
        {.name = "cod_arbo", .type = ftSmallint, .objectName = "QryArbolcod_arbo"},
        {.name = "ide_arbo", .type = ftString, .size = 2, .objectName = "QryArbolide_arbo"},
        {.name = "nom_arbo", .type = ftString, .size = 40, .objectName = "QryArbolnom_arbo"},
        {.name = "ACT_USUA", .type = ftString, .size = 8, .objectName = "QryArbolACT_USUA"},
        {.name = "ACT_HORA", .type = ftDateTime, .objectName = "QryArbolACT_HORA"},
        {.name = "ACT_ESTA", .type = ftString, .size = 1, .objectName = "QryArbolACT_ESTA"},
    });
    // Builds QryNivel1 to QryNivel7, which differ only in name, provider and the num_nive value of
    // the text. The starting filter cod_nive >= 0 stays on level 1; the deeper levels get theirs
    // replaced by despuesDeNivel as their parents print.
    for (int n = 1; n <= kNiveles; ++n) {
        const QByteArray name = "QryNivel" + QByteArray::number(n);
        const QByteArray provider = "DtsPNivel" + QByteArray::number(n);
        XClientDataSet *ds = dataSet(this, name.constData(), provider.constData(), "cod_nive >= 0");
        setSql(ds, nivelSql(n));
        defineParams(ds);
        defineNivelFields(ds);
        this->*kQryNivel[n - 1] = ds;
        if (n == 1)
            DtsArbol = dataSource(this, QStringLiteral("DtsArbol"), QryArbol);
    }
    // Needs the loop above to be finished, because nivel reads the members it fills.
    for (int n = 1; n <= kNiveles; ++n)
        this->*kDtsNivel[n - 1] = dataSource(this, QStringLiteral("DtsNivel%1").arg(n), nivel(n));
    // Served through the main form's connection ("frmGnOsgar.DCOMCnction").
    Application.AddFixup(this, QStringLiteral("frmGnOsgar"), [this](TComponent *form) {
        // The cast reaches the QObject side of the form so that its children can be searched by
        // name. If the form is null, is no QObject or has no such child, connection is null and
        // the queries are given that null.
        auto *object = dynamic_cast<QObject *>(form);
        auto *connection = object ? object->findChild<XDCOMConnection *>(QStringLiteral("DCOMCnction")) : nullptr;
        QryArbol->SetRemoteServer(connection);
        for (int n = 1; n <= kNiveles; ++n)
            nivel(n)->SetRemoteServer(connection);
    });

    // --- The report: landscape US Letter, the tree query its dataset.
    TQRPage &page = QCKReporte->Page();
    // Turns the master's portrait page on its side. Width and length keep the portrait figures, so
    // with 10 mm margins the usable width is 279.4 - 20 = 259.4 mm.
    page.Orientation = poLandscape;
    page.PaperWidth = 215.9;
    page.PaperLength = 279.4;
    page.TopMargin = page.BottomMargin = page.LeftMargin = page.RightMargin = 10;
    QCKReporte->SetDataSet(QryArbol);

    // --- The level bands, each under the one above and linked to it.
    for (int n = 1; n <= kNiveles; ++n) {
        // Levels must be built in ascending order, since each band needs the one above it. For n =
        // 3 the entry read is n - 2 = 1, QRBndNiv2. Level 1 has no band above and takes the report
        // itself as master; the cast gives both branches of the choice a common type.
        TQRSubDetail *above = n == 1 ? nullptr : this->*kQRBndNiv[n - 2];
        TComponent *master = n == 1 ? static_cast<TComponent *>(QCKReporte) : above;
        auto *band = new TQRSubDetail(this, QCKReporte,
                                      {.name = QStringLiteral("QRBndNiv%1").arg(n), .bandType = rbSubDetail,
                                       .height = 4.50, .linkBand = above, .master = master, .dataSet = nivel(n),
                                       .printBefore = false, .printIfEmpty = true});
        this->*kQRBndNiv[n - 1] = band;
    }

    // --- Printables. The column heads.
    struct Cabeza {
        TQRLabel *TRptGnOSgar::*member;
        const char *name;
        const char *caption;
        double left, width;
    };
    // The lefts are set by hand to stand over the texts of the level bands further down, so a
    // column that moves must be changed in both places.
    const Cabeza cabezas[] = {
        {&TRptGnOSgar::QRLabel1, "QRLabel1", "NIV.", 2.65, 5.56},
        {&TRptGnOSgar::QRLabel2, "QRLabel2", "CODIGO", 11.11, 10.85},
        {&TRptGnOSgar::QRLabel3, "QRLabel3", "DEFINICION", 68.26, 14.55},
        {&TRptGnOSgar::QRLabel4, "QRLabel4", "SECUENCIAL", 140.23, 16.93},
        {&TRptGnOSgar::QRLabel5, "QRLabel5", "SECUENCIAL ANTERIOR", 163.51, 31.22},
    };
    for (const Cabeza &c : cabezas)
        this->*c.member = new TQRLabel(this, ColumnHeaderBand1,
                                       {.name = QString::fromUtf8(c.name), .left = c.left, .top = 3.44,
                                        .width = c.width, .height = 3.97, .font = kArial8,
                                        .caption = QString::fromUtf8(c.caption)});

    // The tree line.
    QRLabel6 = new TQRLabel(this, DetailBand1,
                            {.name = "QRLabel6", .left = 2.12, .top = 1.32, .width = 17.20, .height = 3.97,
                             .font = kCourier8Bold, .caption = "ARBOL :"});
    // Right-justified so that tree codes of different lengths line up at their last digit.
    QRDBText1 = new TQRDBText(this, DetailBand1,
                              {.name = "QRDBText1", .left = 24.34, .top = 1.32, .width = 19.58, .height = 3.97,
                               .font = kCourier8Bold, .alignment = taRightJustify, .dataSet = QryArbol,
                               .dataField = "cod_arbo"});
    QRDBText2 = new TQRDBText(this, DetailBand1,
                              {.name = "QRDBText2", .left = 46.57, .top = 1.32, .width = 19.58, .height = 3.97,
                               .font = kCourier8Bold, .dataSet = QryArbol, .dataField = "nom_arbo"});

    // Each level band: its number, the node's level code, level name (indented
    // by depth), node number and parent's node number.
    for (int n = 1; n <= kNiveles; ++n) {
        TQRSubDetail *band = this->*kQRBndNiv[n - 1];
        XClientDataSet *ds = nivel(n);
        // The label shows the level number itself, fixed at construction and not read from
        // num_nive; autoSize is off, so it keeps its 3.18 mm box.
        this->*kEtiquetaNivel[n - 1] =
            new TQRLabel(this, band,
                         {.name = QStringLiteral("QRLabel%1").arg(n + 6), .left = 2.12, .top = 0.26, .width = 3.18,
                          .height = 3.97, .font = kCourier8, .autoSize = false, .caption = QString::number(n)});
        struct Texto {
            const char *field;
            double left, width;
            TAlignment alignment;
        };
        // The order must match the columns of kTextosNivel. For the two numbers the width is
        // written as right edge minus left edge, 149.75 - 132.56 = 17.19, and right justification
        // sets their digits against that edge.
        const Texto textos[4] = {
            {"cod_nive", 8.47, 17.20, taLeftJustify},
            {"nom_nive", kSangriaNivel[n - 1], 17.20, taLeftJustify},
            {"rmt_osgar", 132.56, 149.75 - 132.56, taRightJustify},
            {"rmt_ante", 165.10, 182.30 - 165.10, taRightJustify},
        };
        // The names count on through the levels, four to each: n = 1, i = 0 gives 4 - 1 + 0 = 3,
        // QRDBText3, and n = 7, i = 3 gives 28 - 1 + 3 = 30, QRDBText30. This agrees with
        // kTextosNivel, so a change to one needs the other.
        for (int i = 0; i < 4; ++i)
            this->*kTextosNivel[n - 1][i] =
                new TQRDBText(this, band,
                              {.name = QStringLiteral("QRDBText%1").arg(4 * n - 1 + i), .left = textos[i].left,
                               .top = 0.26, .width = textos[i].width, .height = 3.97, .font = kCourier8,
                               .alignment = textos[i].alignment, .dataSet = ds,
                               .dataField = QString::fromUtf8(textos[i].field)});
    }

    // --- What this report changes of the master's page furniture.
    QRDBImgBMP_REPO->SetWidth(28.84);
    QRDBTxtNOM_EMPR->SetLeft(30.16);
    QRDBTxtNOM_EMPR->SetTop(3.70);
    QRDBTxtNOM_EMPR->SetWidth(140.76);
    QRDBTxtNOM_EMPR->SetHeight(7.94);
    // A fixed box, so that the width and height just set hold whatever the length of the company
    // name.
    QRDBTxtNOM_EMPR->SetAutoSize(false);
    QRSysDatReportTitle->SetLeft(29.63);
    QRSysDatReportTitle->SetTop(13.49);
    QRLblDescripcion->SetLeft(30.16);
    QRLblDescripcion->SetTop(17.99);
    QRLblNIT->SetLeft(146.31);
    QRLblNIT->SetTop(13.49);
    QRDBTxtNIT_EMPR->SetLeft(153.99);
    QRDBTxtNIT_EMPR->SetTop(13.49);

    // The master draws these rules 198.44 wide; taking off its 2.65 mm overhang gives 195.79.
    for (TQRShape *rule : {QRShpLineaSuperior, QRShpLineaInferior}) {
        rule->SetLeft(0);
        rule->SetWidth(195.79);
    }
    // One left edge serves both the head and the text of each audit column, to the right of the
    // level columns, which end at 182.30.
    const double auditoria[3] = {205.05, 224.90, 257.18};
    TQRLabel *const cabezasAuditoria[3] = {QRLblACT_USUA, QRLblACT_HORA, QRLblACT_ESTA};
    TQRDBText *const textosAuditoria[3] = {QRDBTxtACT_USUA, QRDBTxtACT_HORA, QRDBTxtACT_ESTA};
    for (int i = 0; i < 3; ++i) {
        cabezasAuditoria[i]->SetLeft(auditoria[i]);
        textosAuditoria[i]->SetLeft(auditoria[i]);
        // The master gives these texts a 10-point font; 8 points matches the other texts of this
        // report.
        textosAuditoria[i]->Font().Size = 8;
    }
    // Room for the tree line, whose texts end at 1.32 + 3.97 = 5.29.
    DetailBand1->SetHeight(6.61);

    QRLblZembal->SetLeft(9.53);
    QRLblNomProg->SetLeft(23.81);
    QRLblUsuario->SetLeft(51.06);
    QRLblNomUsua->SetLeft(67.20);
    // The master's date format caption is turned into a fixed text, and the label for the format
    // itself is disabled. EjecutarReporte still writes a caption into that disabled label.
    QRLblFFecha->SetLeft(108.48);
    QRLblFFecha->SetWidth(31.75);
    QRLblFFecha->SetCaption(QStringLiteral("Zembal By Velmora"));
    QRLblForFecha->SetEnabled(false);

    // --- Events
    DetailBand1->AfterPrint = [this](TQRCustomBand *s, bool printed) { DetailBand1AfterPrint(s, printed); };
    using After = void (TRptGnOSgar::*)(TQRCustomBand *, bool);
    using Before = void (TRptGnOSgar::*)(TQRCustomBand *, bool &);
    // One entry fewer than the levels: level 7 has no level below it to prepare.
    const After despues[kNiveles - 1] = {&TRptGnOSgar::QRBndNiv1AfterPrint, &TRptGnOSgar::QRBndNiv2AfterPrint,
                                         &TRptGnOSgar::QRBndNiv3AfterPrint, &TRptGnOSgar::QRBndNiv4AfterPrint,
                                         &TRptGnOSgar::QRBndNiv5AfterPrint, &TRptGnOSgar::QRBndNiv6AfterPrint};
    const Before antes[kNiveles] = {&TRptGnOSgar::QRBndNiv1BeforePrint, &TRptGnOSgar::QRBndNiv2BeforePrint,
                                    &TRptGnOSgar::QRBndNiv3BeforePrint, &TRptGnOSgar::QRBndNiv4BeforePrint,
                                    &TRptGnOSgar::QRBndNiv5BeforePrint, &TRptGnOSgar::QRBndNiv6BeforePrint,
                                    &TRptGnOSgar::QRBndNiv7BeforePrint};
    // Links every level band to its BeforePrint, and all but the last to an AfterPrint. The
    // lambdas copy the method pointer, since before and after are local to one pass of the loop
    // while the events fire later.
    for (int n = 1; n <= kNiveles; ++n) {
        TQRSubDetail *band = this->*kQRBndNiv[n - 1];
        const Before before = antes[n - 1];
        band->BeforePrint = [this, before](TQRCustomBand *s, bool &print) { (this->*before)(s, print); };
        if (n < kNiveles) {
            const After after = despues[n - 1];
            band->AfterPrint = [this, after](TQRCustomBand *s, bool printed) { (this->*after)(s, printed); };
        }
    }
}
// clang-format on

TRptGnOSgar::~TRptGnOSgar() = default;

// Returns the query of level n, counted from 1. The index is not checked, so n must be 1 to 7, and
// the constructor must have filled the member first.
XClientDataSet *TRptGnOSgar::nivel(int n) const
{
    return this->*kQryNivel[n - 1];
}

// Sets the tree query as the report's dataset once more, as the constructor does, before passing
// on to the master's handler.
void TRptGnOSgar::FormCreate(TObject *Sender)
{
    QCKReporte->SetDataSet(QryArbol);
    TRptReporteMaestro::FormCreate(Sender);
}

// Opens the seven level queries for the tree whose line has just been handled. It reads the
// current record of QryArbol, so it has to run before that dataset moves on, and the level bands
// depend on it for their data.
void TRptGnOSgar::DetailBand1AfterPrint(TQRCustomBand *Sender, bool BandPrinted)
{
    (void)Sender;
    (void)BandPrinted;
    for (int n = 1; n <= kNiveles; ++n)
        AbrirConParametros(nivel(n), {Application.Tag, QryArbol->FieldByName(QStringLiteral("cod_arbo"))->AsInteger(),
                                      QryArbol->FieldByName(QStringLiteral("ide_arbo"))->AsString()});
    // Only level 1 is released here. A deeper flag is set by the AfterPrint of the level above,
    // once there is a parent node to filter by.
    ImprimirNivel1 = true;
}

// Prepares level n + 1 for the node that level n is on. With rmt_osgar 12 on level 1, QryNivel2
// gets the filter "rmt_ante = 12" and ImprimirNivel2 becomes true. Valid for n from 1 to 6,
// because it reaches for nivel(n + 1).
void TRptGnOSgar::despuesDeNivel(int n)
{
    const TField *numero = nivel(n)->FieldByName(QStringLiteral("rmt_osgar"));
    XClientDataSet *hijos = nivel(n + 1);
    // Without a node number there can be no children: the filter asks for negative parents and the
    // flag of the next level goes off.
    if (numero->IsNull()) {
        hijos->SetFilter(QStringLiteral("rmt_ante < 0"));
        *kImprimirNivel[n] = false;
    } else {
        hijos->SetFilter(QStringLiteral("rmt_ante = ") + IntToStr(numero->AsInteger()));
        *kImprimirNivel[n] = true;
    }
}

// Decides whether the band of level n prints: its flag must be on and its query must hold records.
// The bands are created with printIfEmpty on, so the test for an empty level is made here.
void TRptGnOSgar::antesDeNivel(int n, bool &PrintBand)
{
    PrintBand = *kImprimirNivel[n - 1];
    if (nivel(n)->RecordCount() <= 0) {
        PrintBand = false;
        // An empty level has no node that could be a parent, so the deeper flags go off too;
        // otherwise a value left from an earlier branch could let them print. For n = 7 the loop
        // does not run.
        for (int m = n + 1; m <= kNiveles; ++m)
            *kImprimirNivel[m - 1] = false;
    }
}

// Filters QryNivel2 to the children of the level 1 node just handled. The handler ignores its
// arguments, so it does so whether or not the band printed.
void TRptGnOSgar::QRBndNiv1AfterPrint(TQRCustomBand *, bool)
{
    despuesDeNivel(1);
}
void TRptGnOSgar::QRBndNiv2AfterPrint(TQRCustomBand *, bool)
{
    despuesDeNivel(2);
}
// By now QryNivel3 is itself filtered to one level 2 node, so the chain narrows step by step.
void TRptGnOSgar::QRBndNiv3AfterPrint(TQRCustomBand *, bool)
{
    despuesDeNivel(3);
}
void TRptGnOSgar::QRBndNiv4AfterPrint(TQRCustomBand *, bool)
{
    despuesDeNivel(4);
}
void TRptGnOSgar::QRBndNiv5AfterPrint(TQRCustomBand *, bool)
{
    despuesDeNivel(5);
}
// The last link of the chain: it sets the filter of QryNivel7 and ImprimirNivel7.
void TRptGnOSgar::QRBndNiv6AfterPrint(TQRCustomBand *, bool)
{
    despuesDeNivel(6);
}

// The flag read here was set by DetailBand1AfterPrint.
void TRptGnOSgar::QRBndNiv1BeforePrint(TQRCustomBand *, bool &PrintBand)
{
    antesDeNivel(1, PrintBand);
}
// From here down, the flag comes from the AfterPrint of the level above.
void TRptGnOSgar::QRBndNiv2BeforePrint(TQRCustomBand *, bool &PrintBand)
{
    antesDeNivel(2, PrintBand);
}
void TRptGnOSgar::QRBndNiv3BeforePrint(TQRCustomBand *, bool &PrintBand)
{
    antesDeNivel(3, PrintBand);
}
void TRptGnOSgar::QRBndNiv4BeforePrint(TQRCustomBand *, bool &PrintBand)
{
    antesDeNivel(4, PrintBand);
}
void TRptGnOSgar::QRBndNiv5BeforePrint(TQRCustomBand *, bool &PrintBand)
{
    antesDeNivel(5, PrintBand);
}
void TRptGnOSgar::QRBndNiv6BeforePrint(TQRCustomBand *, bool &PrintBand)
{
    antesDeNivel(6, PrintBand);
}
// The deepest level has no further flags to clear, so this only settles its own band.
void TRptGnOSgar::QRBndNiv7BeforePrint(TQRCustomBand *, bool &PrintBand)
{
    antesDeNivel(7, PrintBand);
}
