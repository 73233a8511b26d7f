/*
 * Builds the datasets that read and maintain the level associations of gn_osgar, and keeps the
 * dependent ones in step with the current row. The constructor sets up each dataset in turn (SQL,
 * parameters, filter, fields, handlers) and leaves a fixup that gives them all their connection
 * once the main form exists, so none can be opened through it earlier. After that, scrolling
 * drives the flow: a new tree row reopens its levels, and a new association row reopens its
 * children and its siblings. Level names in the main list are fetched row by row through
 * QryNiveles, and ConsecutivoOsgar reads the next free number through QryTemporal.
 */
#include "maintenance/DGnOsgar.h"

#include "rtl/Exceptions.h"

#include <limits>

// Starts null, and the constructor does not set it: the code that creates the data module has to
// store the pointer.
TDtmGnOsgar *DtmGnOsgar = nullptr;

namespace {

// Marks a key column: it is written, and it also identifies the row to change. In qryGnferul the
// company and rmt_osgar carry it together, since numbers are counted per company and rmt_osgar
// alone would not identify a row.
constexpr TProviderFlags kKey = pfInUpdate | pfInWhere | pfInKey;

// Replaces the whole command text. CommandText puts CR LF after each line, so the last word of one
// line and the first of the next stay apart without blanks at the ends.
void setSql(XClientDataSet *ds, std::initializer_list<const char *> lines)
{
    ds->SQL().Clear();
    for (const char *line : lines)
        ds->SQL().Add(QString::fromUtf8(line));
}

// Points each member at the field of its name: a name the dataset lacks
// raises EDatabaseError here, when the data module is made.
struct FieldMember {
    // A reference to the data module's own pointer, so the assignment in bindFields lands in that
    // member and not in a copy.
    TField *&member;
    const char *name;
};

// Needs the fields to exist, so each call follows the DefineFields of the same dataset. The member
// and the name are paired by hand: a wrong pair of two existing names raises nothing and leaves
// the member on the wrong column.
void bindFields(TDataSet *ds, std::initializer_list<FieldMember> members)
{
    for (const FieldMember &m : members)
        m.member = ds->FieldByName(QString::fromUtf8(m.name));
}

// Sets the condition and switches it on, as the text alone does not filter. It narrows the rows
// that the SQL has already selected and leaves the command text unchanged.
void setFilter(TDataSet *ds, const char *filter)
{
    ds->SetFilter(QString::fromUtf8(filter));
    ds->SetFiltered(true);
}

}  // namespace

// Makes a dataset with the settings shared by all eight. The data module is its parent and so
// frees it; callers must not delete it. The server is still unset on return and arrives with the
// fixup at the end of the constructor.
XClientDataSet *TDtmGnOsgar::dataSet(const char *name, const char *provider)
{
    auto *ds = new XClientDataSet(this);
    ds->setObjectName(QString::fromUtf8(name));
    ds->SetProviderName(QString::fromUtf8(provider));
    ds->SetCompany(0);
    ds->SetXAuditFields(true);
    return ds;
}

// The components as data, one line each.
// clang-format off
TDtmGnOsgar::TDtmGnOsgar(TComponent *owner) : TDataModule(owner)
{
    // The component name and the QObject name are separate settings; the second is copied from the
    // first so that both kinds of lookup find the same name.
    SetName(QStringLiteral("DtmGnOsgar"));
    setObjectName(Name());

    // The editable list of associations. The main table is named because the provider needs to
    // know which table a post or delete changes. No company condition is in the SQL, so rows of
    // every company above 0 are listed.
    qryGnferul = dataSet("qryGnferul", "DtsPGnferul");
    qryGnferul->SetXMainTable(QStringLiteral("gn_osgar"));
    setSql(qryGnferul, {"SELECT *", "FROM  gn_osgar"});
    setFilter(qryGnferul, "cod_empr > 0");
    // The last two fields are not columns of gn_osgar. DtfNmbNivel is calculated by
    // qryGnferulCalcFields; dtfNmbEmpresa is looked up by matching cod_empr with COD_EMPR and
    // taking NOM_EMPR from the company dataset, which the fixup attaches. The designated
    // initialisers must keep the member order of the field structure, or the code does not
    // compile.
    qryGnferul->DefineFields({
        {.name = "cod_empr", .type = ftSmallint, .displayLabel = "Código Empresa", .providerFlags = kKey, .objectName = "qryGnferulcod_empr"},
        {.name = "rmt_osgar", .type = ftInteger, .displayLabel = "Secuencial Nivel", .providerFlags = kKey, .objectName = "qryGnferulrmt_osgar"},
        {.name = "cod_arbo", .type = ftSmallint, .displayLabel = "Arbol", .objectName = "qryGnferulcod_arbo"},
        {.name = "ide_arbo", .type = ftFixedChar, .size = 2, .fixedChar = true, .displayLabel = "Identificador Arbol", .objectName = "qryGnferulide_arbo"},
        {.name = "num_nive", .type = ftSmallint, .displayLabel = "Nro. Nivel", .objectName = "qryGnferulnum_nive"},
        {.name = "cod_nive", .type = ftSmallint, .displayLabel = "Nivel", .objectName = "qryGnferulcod_nive"},
        {.name = "ide_nive", .type = ftInteger, .displayLabel = "Identificador de Nivel", .objectName = "qryGnferulide_nive"},
        {.name = "rmt_ante", .type = ftInteger, .displayLabel = "Secuencial Anterior", .objectName = "qryGnferulrmt_ante"},
        {.name = "act_usua", .type = ftString, .size = 8, .displayLabel = "Usuario", .objectName = "qryGnferulact_usua"},
        {.name = "act_hora", .type = ftDateTime, .displayLabel = "Fecha", .objectName = "qryGnferulact_hora"},
        {.name = "act_esta", .type = ftString, .size = 1, .displayLabel = "Operación", .objectName = "qryGnferulact_esta"},
        {.name = "DtfNmbNivel", .type = ftString, .size = 40, .kind = fkCalculated, .displayLabel = "Nombre Nivel", .objectName = "qryGnferulDtfNmbNivel"},
        {.name = "dtfNmbEmpresa", .type = ftString, .size = 500, .kind = fkLookup, .displayLabel = "Nombre Empresa",
         .keyFields = "cod_empr", .lookupKeyFields = "COD_EMPR", .lookupResultField = "NOM_EMPR", .objectName = "qryGnferuldtfNmbEmpresa"},
    });
    bindFields(qryGnferul, {
        {qryGnferulcod_empr, "cod_empr"},
        {qryGnferulrmt_osgar, "rmt_osgar"},
        {qryGnferulcod_arbo, "cod_arbo"},
        {qryGnferulide_arbo, "ide_arbo"},
        {qryGnferulnum_nive, "num_nive"},
        {qryGnferulcod_nive, "cod_nive"},
        {qryGnferulide_nive, "ide_nive"},
        {qryGnferulrmt_ante, "rmt_ante"},
        {qryGnferulact_usua, "act_usua"},
        {qryGnferulact_hora, "act_hora"},
        {qryGnferulact_esta, "act_esta"},
        {qryGnferulDtfNmbNivel, "DtfNmbNivel"},
        {qryGnferuldtfNmbEmpresa, "dtfNmbEmpresa"},
    });
    qryGnferul->OnCalcFields = [this](TDataSet *ds) { qryGnferulCalcFields(ds); };
    qryGnferul->OnNewRecord = [this](TDataSet *ds) { qryGnferulNewRecord(ds); };

    // The trees. Only the filter and fields are set here, no command text. Its cod_empr, cod_arbo
    // and ide_arbo must stay among the fields, because the scroll handler reads them by name to
    // find the levels.
    qryGnArbol = dataSet("qryGnArbol", "DtsPGnArbol");
    setFilter(qryGnArbol, "cod_arbo > 0");
    qryGnArbol->DefineFields({
        {.name = "cod_empr", .type = ftSmallint, .objectName = "qryGnArbolcod_empr"},
        {.name = "cod_arbo", .type = ftSmallint, .objectName = "qryGnArbolcod_arbo"},
        {.name = "nom_arbo", .type = ftString, .size = 40, .objectName = "qryGnArbolnom_arbo"},
        {.name = "ide_arbo", .type = ftString, .size = 2, .objectName = "qryGnArbolide_arbo"},
        {.name = "can_nive", .type = ftSmallint, .objectName = "qryGnArbolcan_nive"},
        {.name = "act_usua", .type = ftString, .size = 8, .objectName = "qryGnArbolact_usua"},
        {.name = "act_hora", .type = ftDateTime, .objectName = "qryGnArbolact_hora"},
        {.name = "act_esta", .type = ftString, .size = 1, .objectName = "qryGnArbolact_esta"},
        {.name = "cap_fija", .type = ftString, .size = 1, .objectName = "qryGnArbolcap_fija"},
    });
    bindFields(qryGnArbol, {
        {qryGnArbolcod_empr, "cod_empr"},
        {qryGnArbolcod_arbo, "cod_arbo"},
        {qryGnArbolnom_arbo, "nom_arbo"},
        {qryGnArbolide_arbo, "ide_arbo"},
        {qryGnArbolcan_nive, "can_nive"},
        {qryGnArbolact_usua, "act_usua"},
        {qryGnArbolact_hora, "act_hora"},
        {qryGnArbolact_esta, "act_esta"},
        {qryGnArbolcap_fija, "cap_fija"},
    });
    qryGnArbol->AfterScroll = [this](TDataSet *ds) { qryGnArbolAfterScroll(ds); };

    // The levels defined for the current tree, leaving out level code 0. qryGnArbolAfterScroll
    // fills its three parameters and opens it.
    qryUnNivel = dataSet("qryUnNivel", "DtsPUnNivel");
    setSql(qryUnNivel, {
        "select  cod_empr, cod_arbo,ide_arbo,num_nive,cod_nive,nom_nive",
        "from    gn_nivel",
        "where cod_empr = :cod_empr",
        "and     cod_arbo = :cod_arbo",
        "and     ide_arbo  = :ide_arbo",
        "and     cod_nive <> 0",
        "",
    });
    // The types are left open and the handler assigns an integer, an integer and a string. The
    // names are upper case here and lower case in the SQL, so they are paired without regard to
    // case.
    qryUnNivel->DefineParams({{"COD_EMPR", ftUnknown}, {"COD_ARBO", ftUnknown}, {"IDE_ARBO", ftUnknown}});
    setFilter(qryUnNivel, "cod_empr > 0");
    qryUnNivel->DefineFields({
        {.name = "cod_empr", .type = ftSmallint, .objectName = "qryUnNivelcod_empr"},
        {.name = "cod_arbo", .type = ftSmallint, .objectName = "qryUnNivelcod_arbo"},
        {.name = "ide_arbo", .type = ftString, .size = 2, .objectName = "qryUnNivelide_arbo"},
        {.name = "num_nive", .type = ftSmallint, .objectName = "qryUnNivelnum_nive"},
        {.name = "cod_nive", .type = ftSmallint, .objectName = "qryUnNivelcod_nive"},
        {.name = "nom_nive", .type = ftString, .size = 40, .objectName = "qryUnNivelnom_nive"},
    });
    bindFields(qryUnNivel, {
        {qryUnNivelcod_empr, "cod_empr"},
        {qryUnNivelcod_arbo, "cod_arbo"},
        {qryUnNivelide_arbo, "ide_arbo"},
        {qryUnNivelnum_nive, "num_nive"},
        {qryUnNivelcod_nive, "cod_nive"},
        {qryUnNivelnom_nive, "nom_nive"},
    });

    // All associations of one tree with their level names. The inner join needs a gn_nivel row
    // that agrees on company, tree, identifier, level number and level code; an association
    // without one does not appear at all.
    qryGrafica = dataSet("qryGrafica", "DtsPGrafica");
    setSql(qryGrafica, {
        "select   a.cod_empr,a.rmt_osgar,a.cod_arbo,a.ide_arbo,a.num_nive,a.cod_nive,a.rmt_ante, b.nom_nive ",
        "from      gn_osgar a, gn_nivel b",
        "where   a.cod_empr   =  b.cod_empr",
        "and       a.cod_arbo    =  b.cod_arbo ",
        "and       a.ide_arbo     =  b.ide_arbo",
        "and       a.num_nive   =  b.num_nive",
        "and       a.cod_nive    =  b.cod_nive",
        "and       a.cod_empr   = :cod_empr",
        "and       a.cod_arbo   =  :cod_arbo",
        "and       a.ide_arbo    =  :ide_arbo",
        "",
    });
    qryGrafica->DefineParams({{"cod_empr", ftSmallint}, {"cod_arbo", ftSmallint}, {"ide_arbo", ftString}});
    qryGrafica->DefineFields({
        {.name = "cod_empr", .type = ftSmallint, .objectName = "qryGraficacod_empr"},
        {.name = "rmt_osgar", .type = ftInteger, .objectName = "qryGraficarmt_osgar"},
        {.name = "cod_arbo", .type = ftSmallint, .objectName = "qryGraficacod_arbo"},
        {.name = "ide_arbo", .type = ftString, .size = 2, .objectName = "qryGraficaide_arbo"},
        {.name = "num_nive", .type = ftSmallint, .objectName = "qryGraficanum_nive"},
        {.name = "rmt_ante", .type = ftInteger, .objectName = "qryGraficarmt_ante"},
        {.name = "cod_nive", .type = ftSmallint, .objectName = "qryGraficacod_nive"},
        {.name = "NOM_NIVE", .type = ftString, .size = 40, .objectName = "qryGraficaNOM_NIVE"},
    });
    bindFields(qryGrafica, {
        {qryGraficacod_empr, "cod_empr"},
        {qryGraficarmt_osgar, "rmt_osgar"},
        {qryGraficacod_arbo, "cod_arbo"},
        {qryGraficaide_arbo, "ide_arbo"},
        {qryGraficanum_nive, "num_nive"},
        {qryGraficarmt_ante, "rmt_ante"},
        {qryGraficacod_nive, "cod_nive"},
        {qryGraficaNOM_NIVE, "NOM_NIVE"},
    });
    // Each move in this dataset reopens two others, so a loop over its rows also runs two queries
    // per row.
    qryGrafica->AfterScroll = [this](TDataSet *ds) { qryGraficaAfterScroll(ds); };

    // The children of the current association: rows whose rmt_ante equals its rmt_osgar. The
    // parameter is called rmt_osgar after the value it receives, though it is compared with
    // rmt_ante.
    qryDepen = dataSet("qryDepen", "DtsPDepen");
    setSql(qryDepen, {
        "select a.cod_empr,a.cod_arbo,a.ide_arbo,a.rmt_osgar,a.num_nive,a.cod_nive,b.nom_nive",
        " from gn_osgar a, gn_nivel b",
        " where a.cod_empr=b.cod_empr",
        " and a.cod_arbo=b.cod_arbo ",
        "and a.ide_arbo=b.ide_arbo",
        " and a.num_nive=b.num_nive",
        " and a.cod_nive=b.cod_nive ",
        "and a.cod_empr = :cod_empr",
        " and a.cod_arbo = :cod_arbo ",
        "and a.ide_arbo = :ide_arbo",
        " and a.rmt_ante = :rmt_osgar",
    });
    qryDepen->DefineParams({{"COD_EMPR", ftSmallint}, {"COD_ARBO", ftSmallint}, {"IDE_ARBO", ftString}, {"RMT_OSGAR", ftInteger}});
    setFilter(qryDepen, "rmt_osgar >= 0");
    qryDepen->DefineFields({
        {.name = "cod_empr", .type = ftSmallint, .providerFlags = kKey, .required = true, .origin = "cod_empr", .objectName = "qryDepencod_empr"},
        {.name = "cod_arbo", .type = ftSmallint, .required = true, .origin = "cod_arbo", .objectName = "qryDepencod_arbo"},
        {.name = "ide_arbo", .type = ftFixedChar, .size = 2, .fixedChar = true, .required = true, .origin = "ide_arbo", .objectName = "qryDepenide_arbo"},
        {.name = "rmt_osgar", .type = ftInteger, .objectName = "qryDepenrmt_osgar"},
        {.name = "num_nive", .type = ftSmallint, .objectName = "qryDepennum_nive"},
        {.name = "cod_nive", .type = ftSmallint, .objectName = "qryDepencod_nive"},
        {.name = "nom_nive", .type = ftString, .size = 40, .objectName = "qryDepennom_nive"},
    });
    bindFields(qryDepen, {
        {qryDepencod_empr, "cod_empr"},
        {qryDepencod_arbo, "cod_arbo"},
        {qryDepenide_arbo, "ide_arbo"},
        {qryDepenrmt_osgar, "rmt_osgar"},
        {qryDepennum_nive, "num_nive"},
        {qryDepencod_nive, "cod_nive"},
        {qryDepennom_nive, "nom_nive"},
    });

    // The siblings of the current association: rows with the same rmt_ante, the current row
    // included. It reads gn_osgar alone, so it carries no level names and does not drop rows that
    // lack a gn_nivel entry.
    qryMasNivel = dataSet("qryMasNivel", "DtsPMasNivel");
    setSql(qryMasNivel, {
        "select cod_empr,cod_arbo,ide_arbo,rmt_osgar,rmt_ante,cod_nive ",
        "from    gn_osgar",
        "where cod_empr  =   :cod_empr",
        "and     cod_arbo  =   :cod_arbo",
        "and     ide_arbo   =   :ide_arbo",
        "and     rmt_ante   =   :rmt_ante",
    });
    qryMasNivel->DefineParams({{"COD_EMPR", ftSmallint}, {"COD_ARBO", ftSmallint}, {"IDE_ARBO", ftString}, {"RMT_ANTE", ftInteger}});
    setFilter(qryMasNivel, "cod_empr > 0");
    qryMasNivel->DefineFields({
        {.name = "COD_EMPR", .type = ftSmallint, .objectName = "qryMasNivelCOD_EMPR"},
        {.name = "cod_arbo", .type = ftSmallint, .required = true, .origin = "cod_arbo", .objectName = "qryMasNivelcod_arbo"},
        {.name = "ide_arbo", .type = ftFixedChar, .size = 2, .fixedChar = true, .required = true, .origin = "ide_arbo", .objectName = "qryMasNivelide_arbo"},
        {.name = "rmt_osgar", .type = ftInteger, .objectName = "qryMasNivelrmt_osgar"},
        {.name = "rmt_ante", .type = ftInteger, .required = true, .origin = "rmt_ante", .objectName = "qryMasNivelrmt_ante"},
        {.name = "cod_nive", .type = ftSmallint, .objectName = "qryMasNivelcod_nive"},
    });
    bindFields(qryMasNivel, {
        {qryMasNivelCOD_EMPR, "COD_EMPR"},
        {qryMasNivelcod_arbo, "cod_arbo"},
        {qryMasNivelide_arbo, "ide_arbo"},
        {qryMasNivelrmt_osgar, "rmt_osgar"},
        {qryMasNivelrmt_ante, "rmt_ante"},
        {qryMasNivelcod_nive, "cod_nive"},
    });

    // Finds the name of one level for qryGnferulCalcFields, which sets these five parameters by
    // name. A command text given to this dataset must use the same names, because the parameters
    // follow the text.
    QryNiveles = dataSet("QryNiveles", "DtsPNiveles");
    QryNiveles->DefineParams({{"PCODEMPR", ftSmallint}, {"PCODARBO", ftSmallint}, {"PIDEARBO", ftString},
                              {"PCODNIVE", ftSmallint}, {"PNUMNIVE", ftSmallint}});
    setFilter(QryNiveles, "COD_NIVE > 0");
    QryNiveles->DefineFields({
        {.name = "COD_ARBO", .type = ftSmallint, .objectName = "QryNivelesCOD_ARBO"},
        {.name = "IDE_ARBO", .type = ftString, .size = 2, .objectName = "QryNivelesIDE_ARBO"},
        {.name = "NUM_NIVE", .type = ftSmallint, .objectName = "QryNivelesNUM_NIVE"},
        {.name = "COD_NIVE", .type = ftSmallint, .objectName = "QryNivelesCOD_NIVE"},
        {.name = "NOM_NIVE", .type = ftString, .size = 40, .objectName = "QryNivelesNOM_NIVE"},
    });
    bindFields(QryNiveles, {
        {QryNivelesCOD_ARBO, "COD_ARBO"},
        {QryNivelesIDE_ARBO, "IDE_ARBO"},
        {QryNivelesNUM_NIVE, "NUM_NIVE"},
        {QryNivelesCOD_NIVE, "COD_NIVE"},
        {QryNivelesNOM_NIVE, "NOM_NIVE"},
    });

    // A scratch dataset without fixed fields or SQL: each user writes its own text and reads the
    // result's columns by name. ConsecutivoOsgar overwrites whatever it held.
    QryTemporal = dataSet("QryTemporal", "DtsPTemporal");

    dtsGnArbol = new TDataSource(qryGnArbol, this);
    dtsGnArbol->setObjectName(QStringLiteral("dtsGnArbol"));
    dtsUnNivel = new TDataSource(qryUnNivel, this);
    dtsUnNivel->setObjectName(QStringLiteral("dtsUnNivel"));
    dtsGrafica = new TDataSource(qryGrafica, this);
    dtsGrafica->setObjectName(QStringLiteral("dtsGrafica"));
    dtsDepen = new TDataSource(qryDepen, this);
    dtsDepen->setObjectName(QStringLiteral("dtsDepen"));

    // Every dataset is served through the main form's connection, and the
    // company names come from its company dataset; both exist once the main
    // form is created.
    Application.AddFixup(this, QStringLiteral("frmGnOsgar"), [this](TComponent *form) {
        // The form arrives as a TComponent, while findChild belongs to QObject, hence the cast
        // across. The children are found by object name and type, so renaming DCOMCnction or
        // CdsGnEmpre on the form gives null here, without an error, and leaves the datasets
        // unconnected or the company name without a source.
        auto *object = dynamic_cast<QObject *>(form);
        auto *connection = object ? object->findChild<XDCOMConnection *>(QStringLiteral("DCOMCnction")) : nullptr;
        for (XClientDataSet *ds : {qryGnferul, qryGnArbol, qryUnNivel, qryGrafica, qryDepen, qryMasNivel, QryNiveles, QryTemporal})
            ds->SetRemoteServer(connection);
        qryGnferuldtfNmbEmpresa->SetLookupDataSet(object ? object->findChild<TDataSet *>(QStringLiteral("CdsGnEmpre")) : nullptr);
    });
}
// clang-format on

TDtmGnOsgar::~TDtmGnOsgar() = default;

// Closes the levels of the previous tree, takes the new tree's three key values and opens again.
// Closing first matters: the parameters take effect when the query is opened.
void TDtmGnOsgar::qryGnArbolAfterScroll(TDataSet *DataSet)
{
    qryUnNivel->Close();
    qryUnNivel->ParamByName(QStringLiteral("COD_EMPR"))
        .SetAsInteger(DataSet->FieldByName(QStringLiteral("cod_empr"))->AsInteger());
    qryUnNivel->ParamByName(QStringLiteral("IDE_ARBO"))
        .SetAsString(DataSet->FieldByName(QStringLiteral("ide_arbo"))->AsString());
    qryUnNivel->ParamByName(QStringLiteral("COD_ARBO"))
        .SetAsInteger(DataSet->FieldByName(QStringLiteral("cod_arbo"))->AsInteger());
    qryUnNivel->Open();
}

void TDtmGnOsgar::qryGraficaAfterScroll(TDataSet *DataSet)
{
    // Read once, as both queries below are limited to the same company and tree.
    const int32_t empresa = DataSet->FieldByName(QStringLiteral("cod_empr"))->AsInteger();
    const int32_t arbol = DataSet->FieldByName(QStringLiteral("cod_arbo"))->AsInteger();
    const QString ideArbo = DataSet->FieldByName(QStringLiteral("ide_arbo"))->AsString();

    qryDepen->Close();
    qryDepen->ParamByName(QStringLiteral("COD_EMPR")).SetAsInteger(empresa);
    qryDepen->ParamByName(QStringLiteral("COD_ARBO")).SetAsInteger(arbol);
    qryDepen->ParamByName(QStringLiteral("IDE_ARBO")).SetAsString(ideArbo);
    // The two queries differ in the link they follow. For a current row with rmt_osgar 7 and
    // rmt_ante 3, qryDepen gets 7 and lists the rows hanging from it, while qryMasNivel gets 3 and
    // lists the rows beside it, row 7 among them.
    qryDepen->ParamByName(QStringLiteral("RMT_OSGAR"))
        .SetAsInteger(DataSet->FieldByName(QStringLiteral("rmt_osgar"))->AsInteger());
    qryDepen->Open();

    qryMasNivel->Close();
    qryMasNivel->ParamByName(QStringLiteral("COD_EMPR")).SetAsInteger(empresa);
    qryMasNivel->ParamByName(QStringLiteral("COD_ARBO")).SetAsInteger(arbol);
    qryMasNivel->ParamByName(QStringLiteral("IDE_ARBO")).SetAsString(ideArbo);
    qryMasNivel->ParamByName(QStringLiteral("RMT_ANTE"))
        .SetAsInteger(DataSet->FieldByName(QStringLiteral("rmt_ante"))->AsInteger());
    qryMasNivel->Open();
}

// Runs one query for each row calculated, so a long list costs as many server calls. It reuses
// QryNiveles each time, so no other code can rely on that dataset's position or contents while the
// list is in use.
void TDtmGnOsgar::qryGnferulCalcFields(TDataSet *DataSet)
{
    QryNiveles->Close();
    // The row's own company: rows of every company are listed.
    const int16_t empresa = int16_t(DataSet->FieldByName(QStringLiteral("cod_empr"))->AsInteger());
    // The casts to 16 bits lose nothing for these columns, which are all defined as ftSmallint; a
    // wider column would wrap here.
    QryNiveles->ParamByName(QStringLiteral("PCODEMPR")).SetAsSmallInt(empresa);
    QryNiveles->ParamByName(QStringLiteral("PCODARBO"))
        .SetAsSmallInt(int16_t(DataSet->FieldByName(QStringLiteral("cod_arbo"))->AsInteger()));
    QryNiveles->ParamByName(QStringLiteral("PIDEARBO"))
        .SetAsString(DataSet->FieldByName(QStringLiteral("ide_arbo"))->AsString());
    QryNiveles->ParamByName(QStringLiteral("PCODNIVE"))
        .SetAsSmallInt(int16_t(DataSet->FieldByName(QStringLiteral("cod_nive"))->AsInteger()));
    QryNiveles->ParamByName(QStringLiteral("PNUMNIVE"))
        .SetAsSmallInt(int16_t(DataSet->FieldByName(QStringLiteral("num_nive"))->AsInteger()));
    QryNiveles->Open();
    // A level that is not found gives an empty name, not an error. Rows with COD_NIVE 0 or below
    // are dropped by the dataset's filter and so give no name either.
    DataSet->FieldByName(QStringLiteral("DtfNmbNivel"))
        ->SetAsString(QryNiveles->IsEmpty() ? QString() : QryNivelesNOM_NIVE->AsString());
}

void TDtmGnOsgar::qryGnferulNewRecord(TDataSet *DataSet)
{
    // The adding routine fills every column of the new row.
    (void)DataSet;
}

// Asks the server for the highest rmt_osgar of the company held in Application.Tag and returns the
// next one: 41 gives 42. The number is read and not reserved, so a second call made before the new
// row is stored returns the same value.
int32_t TDtmGnOsgar::ConsecutivoOsgar()
{
    QryTemporal->Close();
    QryTemporal->SQL().Clear();
    QryTemporal->SQL().Add(QStringLiteral(" SELECT MAX(rmt_osgar) AS MAXIMO "));
    QryTemporal->SQL().Add(QStringLiteral(" FROM gn_osgar "));
    QryTemporal->SQL().Add(QStringLiteral(" WHERE cod_empr =:PCODEMPR5 "));
    // Comes after the text is complete, because the parameter exists only once the SQL names it.
    QryTemporal->ParamByName(QStringLiteral("PCODEMPR5")).SetAsSmallInt(int16_t(Application.Tag));
    QryTemporal->Open();
    TField *maximo = QryTemporal->FieldByName(QStringLiteral("MAXIMO"));
    // MAX over no rows still returns one row, holding NULL; a company without associations
    // therefore starts at 1. Testing IsEmpty would not detect this case.
    if (maximo->IsNull())
        return 1;
    const int32_t mayor = maximo->AsInteger();
    // The next number would not fit in the column.
    if (mayor == std::numeric_limits<int32_t>::max())
        throw Exception(QStringLiteral("La empresa %1 ya usa el secuencial más alto posible (%2): no se pueden "
                                       "adicionar más niveles")
                            .arg(int16_t(Application.Tag))
                            .arg(mayor));
    return mayor + 1;
}
