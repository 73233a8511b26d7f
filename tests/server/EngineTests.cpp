#include "EngineTests.h"

#include "ZGnOsgarIdentity.h"
#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "server/DemoData.h"
#include "server/SqlSession.h"
#include "server/SqlText.h"
#include "server/ZGnOsgarDb.h"

#include <QImage>

#include <ctime>
#include <functional>
#include <optional>

namespace {

struct Column {
    const char16_t *name;  // nullptr: the engine names it
    TFieldType type;
    int size = 0;
};

Column S(const char16_t *n)
{
    return {n, ftSmallint};
}
Column I(const char16_t *n)
{
    return {n, ftInteger};
}
Column C(const char16_t *n, int size)
{
    return {n, ftFixedChar, size};
}
Column V(const char16_t *n, int size)
{
    return {n, ftString, size};
}
Column D(const char16_t *n)
{
    return {n, ftDateTime};
}
Column B(const char16_t *n)
{
    return {n, ftBlob};
}

void expectColumns(const DataPacket &answer, const QVector<Column> &expected)
{
    ASSERT_EQ(answer.columns.size(), expected.size());
    ASSERT_EQ(qsizetype(answer.values.size()), answer.columns.size());
    for (int i = 0; i < expected.size(); ++i) {
        const ColumnData &got = answer.columns[i];
        const Column &want = expected[i];
        const std::string name = want.name ? QString::fromUtf16(want.name).toStdString() : got.name.toStdString();
        if (want.name) {
            EXPECT_EQ(got.name.compare(QString::fromUtf16(want.name), Qt::CaseInsensitive), 0)
                << "column " << i << " is " << got.name.toStdString() << ", not " << name;
        }
        EXPECT_EQ(got.type, want.type) << "type of " << name;
        if (want.size) {
            EXPECT_EQ(got.size, want.size) << "size of " << name;
        }
        EXPECT_EQ(answer.values[i].size(), answer.rowCount) << "values of " << name;
    }
}

int columnIndex(const DataPacket &answer, const QString &name)
{
    for (int i = 0; i < answer.columns.size(); ++i)
        if (answer.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    ADD_FAILURE() << "no column " << name.toStdString();
    return -1;
}

QVariant value(const DataPacket &answer, const QString &column, int row)
{
    const int c = columnIndex(answer, column);
    return c < 0 || row >= answer.rowCount ? QVariant() : answer.values[c].value(row);
}

// What the demo data holds, counted from the rows the database was made from.
int nodesOf(int company, int tree, const QString &ide, int depth = 0)
{
    int n = 0;
    for (const DemoNode &node : Demo().nodes)
        if (node.company == company && node.tree == tree && node.ide == ide && (depth == 0 || node.depth == depth))
            ++n;
    return n;
}

int childrenOf(int company, int tree, const QString &ide, int parent)
{
    int n = 0;
    for (const DemoNode &node : Demo().nodes)
        if (node.company == company && node.tree == tree && node.ide == ide && node.parent == parent)
            ++n;
    return n;
}

int largestNumber(int company)
{
    int n = 0;
    for (const DemoNode &node : Demo().nodes)
        if (node.company == company)
            n = std::max(n, node.number);
    return n;
}

const DemoNode &firstNode(int company, int tree, const QString &ide)
{
    for (const DemoNode &node : Demo().nodes)
        if (node.company == company && node.tree == tree && node.ide == ide)
            return node;
    throw std::logic_error("tree without nodes");
}

QString levelName(int company, int tree, const QString &ide, int depth, int code)
{
    for (const DemoLevel &l : Demo().levels)
        if (l.company == company && l.tree == tree && l.ide == ide && l.depth == depth && l.code == code)
            return l.name;
    return {};
}

int definitionsOf(int company, int tree, const QString &ide, bool withCodeZero)
{
    int n = 0;
    for (const DemoLevel &l : Demo().levels)
        if (l.company == company && l.tree == tree && l.ide == ide && (withCodeZero || l.code != 0))
            ++n;
    return n;
}

DataPacket fetch(IAppServer &server, const QString &provider, const QString &text,
                 const QVector<ParamData> &params = {})
{
    FetchRequest request;
    request.provider = provider;
    request.commandText = text;
    request.params = params;
    return server.GetRecords(request);
}

struct ProviderCase {
    const char *name;  // the dataset
    const char16_t *provider;
    QString text;
    QVector<ParamData> params;
    QVector<Column> columns;
    int rows;
    std::function<void(const DataPacket &)> check = {};
};

QVector<Column> nivelColumns()
{
    return {S(u"cod_empr"), I(u"rmt_osgar"),    S(u"cod_arbo"),    C(u"ide_arbo", 2), S(u"num_nive"),   S(u"cod_nive"),
            I(u"rmt_ante"), V(u"nom_nive", 40), V(u"ACT_USUA", 8), D(u"ACT_HORA"),    V(u"ACT_ESTA", 1)};
}

// The texts as the module sends them, as laid out.
// clang-format off
QString nivelText(int depth)
{
    QString text = Lines({u"select a.cod_empr, a.rmt_osgar, a.cod_arbo, a.ide_arbo, a.num_nive, a.cod_nive,",
                          u"       a.rmt_ante, b.nom_nive, a.act_usua, a.act_hora, a.act_esta",
                          u"from gn_osgar a, gn_nivel b",
                          u"where a.cod_empr = :CODEMPR",
                          u"  and a.cod_arbo = :CODARBO",
                          u"  and a.ide_arbo = :IDEARBO"})
                   + QStringLiteral("  and a.num_nive = %1\r\n").arg(depth)
                   + Lines({u"  and a.cod_empr = b.cod_empr",
                            u"  and a.cod_arbo = b.cod_arbo",
                            u"  and a.ide_arbo = b.ide_arbo",
                            u"  and a.num_nive = b.num_nive",
                            u"  and a.cod_nive = b.cod_nive"});
    if (depth > 1)
        text += QStringLiteral("\r\n");
    return text;
}
// clang-format on

// The texts as the module sends them, as laid out.
// clang-format off
QVector<ProviderCase> providerCases()
{
    const QString cc = QStringLiteral("CC");
    const DemoNode &top = firstNode(1, 2, cc);
    QVector<ProviderCase> cases = {
        {"qryGnferul", u"DtsPGnferul", Lines({u"SELECT *", u"FROM  gn_osgar"}), {},
         {S(u"cod_empr"), I(u"rmt_osgar"), S(u"cod_arbo"), C(u"ide_arbo", 2), S(u"num_nive"), S(u"cod_nive"),
          I(u"ide_nive"), I(u"rmt_ante"), V(u"act_usua", 8), D(u"act_hora"), V(u"act_esta", 1)},
         int(Demo().nodes.size()),
         [](const DataPacket &a) {
             EXPECT_TRUE(value(a, QStringLiteral("act_hora"), 0).toDateTime().isValid());
             EXPECT_EQ(value(a, QStringLiteral("act_esta"), 0).toString(), QStringLiteral("A"));
         }},
        {"qryGnArbol", u"DtsPGnArbol",
         Lines({u" select * from gn_arbol  where cod_empr =:PCODEMPR1 and  ide_arbo =:PIDEARBO "}),
         {Param(u"PCODEMPR1", ftSmallint, 1), Param(u"PIDEARBO", ftString, cc)},
         {S(u"cod_empr"), S(u"cod_arbo"), V(u"nom_arbo", 40), C(u"ide_arbo", 2), S(u"can_nive"), V(u"act_usua", 8),
          D(u"act_hora"), V(u"act_esta", 1), V(u"cap_fija", 1)},
         5},
        {"qryUnNivel", u"DtsPUnNivel",
         Lines({u"select  cod_empr, cod_arbo,ide_arbo,num_nive,cod_nive,nom_nive", u"from    gn_nivel",
                u"where cod_empr = :cod_empr", u"and     cod_arbo = :cod_arbo", u"and     ide_arbo  = :ide_arbo",
                u"and     cod_nive <> 0", u""}),
         {Param(u"COD_EMPR", ftInteger, 1), Param(u"COD_ARBO", ftInteger, 1), Param(u"IDE_ARBO", ftString, cc)},
         {S(u"cod_empr"), S(u"cod_arbo"), C(u"ide_arbo", 2), S(u"num_nive"), S(u"cod_nive"), V(u"nom_nive", 40)},
         definitionsOf(1, 1, cc, false)},
        {"qryGrafica", u"DtsPGrafica",
         Lines({u"select   a.cod_empr,a.rmt_osgar,a.cod_arbo,a.ide_arbo,a.num_nive,a.cod_nive,a.rmt_ante, b.nom_nive ",
                u"from      gn_osgar a, gn_nivel b", u"where   a.cod_empr   =  b.cod_empr",
                u"and       a.cod_arbo    =  b.cod_arbo ", u"and       a.ide_arbo     =  b.ide_arbo",
                u"and       a.num_nive   =  b.num_nive", u"and       a.cod_nive    =  b.cod_nive",
                u"and       a.cod_empr   = :cod_empr", u"and       a.cod_arbo   =  :cod_arbo",
                u"and       a.ide_arbo    =  :ide_arbo", u""}),
         {Param(u"cod_empr", ftSmallint, 1), Param(u"cod_arbo", ftSmallint, 2), Param(u"ide_arbo", ftString, cc)},
         {S(u"cod_empr"), I(u"rmt_osgar"), S(u"cod_arbo"), C(u"ide_arbo", 2), S(u"num_nive"), S(u"cod_nive"),
          I(u"rmt_ante"), V(u"nom_nive", 40)},
         nodesOf(1, 2, cc),
         [](const DataPacket &a) {
             for (int r = 0; r < a.rowCount; ++r)
                 EXPECT_EQ(value(a, QStringLiteral("nom_nive"), r).toString(),
                           levelName(1, 2, QStringLiteral("CC"), value(a, QStringLiteral("num_nive"), r).toInt(),
                                     value(a, QStringLiteral("cod_nive"), r).toInt()));
         }},
        {"qryDepen", u"DtsPDepen",
         Lines({u"select a.cod_empr,a.cod_arbo,a.ide_arbo,a.rmt_osgar,a.num_nive,a.cod_nive,b.nom_nive",
                u" from gn_osgar a, gn_nivel b", u" where a.cod_empr=b.cod_empr", u" and a.cod_arbo=b.cod_arbo ",
                u"and a.ide_arbo=b.ide_arbo", u" and a.num_nive=b.num_nive", u" and a.cod_nive=b.cod_nive ",
                u"and a.cod_empr = :cod_empr", u" and a.cod_arbo = :cod_arbo ", u"and a.ide_arbo = :ide_arbo",
                u" and a.rmt_ante = :rmt_osgar"}),
         {Param(u"COD_EMPR", ftSmallint, 1), Param(u"COD_ARBO", ftSmallint, 2), Param(u"IDE_ARBO", ftString, cc),
          Param(u"RMT_OSGAR", ftInteger, top.number)},
         {S(u"cod_empr"), S(u"cod_arbo"), C(u"ide_arbo", 2), I(u"rmt_osgar"), S(u"num_nive"), S(u"cod_nive"),
          V(u"nom_nive", 40)},
         childrenOf(1, 2, cc, top.number)},
        {"qryMasNivel", u"DtsPMasNivel",
         Lines({u"select cod_empr,cod_arbo,ide_arbo,rmt_osgar,rmt_ante,cod_nive ", u"from    gn_osgar",
                u"where cod_empr  =   :cod_empr", u"and     cod_arbo  =   :cod_arbo",
                u"and     ide_arbo   =   :ide_arbo", u"and     rmt_ante   =   :rmt_ante"}),
         {Param(u"COD_EMPR", ftSmallint, 1), Param(u"COD_ARBO", ftSmallint, 2), Param(u"IDE_ARBO", ftString, cc),
          Param(u"RMT_ANTE", ftInteger, 0)},
         {S(u"COD_EMPR"), S(u"cod_arbo"), C(u"ide_arbo", 2), I(u"rmt_osgar"), I(u"rmt_ante"), S(u"cod_nive")},
         childrenOf(1, 2, cc, 0)},
        {"QryNiveles", u"DtsPNiveles", QString(),
         {Param(u"PCODEMPR", ftSmallint, 1), Param(u"PCODARBO", ftSmallint, 1), Param(u"PIDEARBO", ftString, cc),
          Param(u"PCODNIVE", ftSmallint, 10), Param(u"PNUMNIVE", ftSmallint, 1)},
         {S(u"COD_ARBO"), C(u"IDE_ARBO", 2), S(u"NUM_NIVE"), S(u"COD_NIVE"), V(u"NOM_NIVE", 40)},
         1,
         [](const DataPacket &a) {
             EXPECT_EQ(value(a, QStringLiteral("NOM_NIVE"), 0).toString(), QStringLiteral("Gerencia General"));
         }},
        {"QryTemporal_ConsecutivoOsgar", u"DtsPTemporal",
         Lines({u" SELECT MAX(rmt_osgar) AS MAXIMO ", u" FROM gn_osgar ", u" WHERE cod_empr =:PCODEMPR5 "}),
         {Param(u"PCODEMPR5", ftSmallint, 1)},
         {I(u"MAXIMO")},
         1,
         [](const DataPacket &a) { EXPECT_EQ(value(a, QStringLiteral("MAXIMO"), 0), QVariant(largestNumber(1))); }},
        {"QryTemporal_ConsecutivoOsgarOfACompanyWithoutNodes", u"DtsPTemporal",
         Lines({u" SELECT MAX(rmt_osgar) AS MAXIMO ", u" FROM gn_osgar ", u" WHERE cod_empr =:PCODEMPR5 "}),
         {Param(u"PCODEMPR5", ftSmallint, 77)},
         {I(u"MAXIMO")},
         1,
         [](const DataPacket &a) { EXPECT_TRUE(value(a, QStringLiteral("MAXIMO"), 0).isNull()); }},
        {"QryTemporal_BuscarIdeNivel", u"DtsPTemporal",
         Lines({u" select ide_nive from gn_nivel ", u" where cod_empr = :pcodempr4 ", u" and cod_arbo = :pcodarbo ",
                u" and num_nive = :pnumnive ", u" and cod_nive = :pcodnive "}),
         {Param(u"pcodempr4", ftSmallint, 1), Param(u"pcodarbo", ftSmallint, 1), Param(u"pnumnive", ftSmallint, 1),
          Param(u"pcodnive", ftSmallint, 10)},
         {I(u"ide_nive")},
         1},
        {"QryTemporal_ReadBack", u"DtsPTemporal",
         Lines({u" select max(rmt_osgar) from gn_osgar ", u" where cod_empr =:PCODEMPR3 "}),
         {Param(u"PCODEMPR3", ftSmallint, 2)},
         {{nullptr, ftInteger}},
         1,
         [](const DataPacket &a) { EXPECT_EQ(a.values[0].value(0), QVariant(largestNumber(2))); }},
        {"QryTemp_DefaultCompany", u"DtsPTemporal",
         QStringLiteral(" SELECT COD_EMPR FROM GN_EMPRE WHERE EMP_DEFA = 'S' "), {},
         {S(u"COD_EMPR")},
         1,
         [](const DataPacket &a) { EXPECT_EQ(a.values[0].value(0), QVariant(1)); }},
        {"QryEmpresa", u"DtsPTemporal",
         QStringLiteral(" SELECT NOM_EMPR, NIT_EMPR, BMP_REPO  FROM GN_EMPRE  WHERE COD_EMPR = :CODEMPR "),
         {Param(u"CODEMPR", ftInteger, 1)},
         {V(u"NOM_EMPR", 100), V(u"NIT_EMPR", 20), B(u"BMP_REPO")},
         1,
         [](const DataPacket &a) {
             EXPECT_EQ(value(a, QStringLiteral("NOM_EMPR"), 0).toString(), Demo().companies[0].name);
             EXPECT_TRUE(value(a, QStringLiteral("BMP_REPO"), 0).toByteArray().startsWith("\x89PNG"));
         }},
        {"QryArbol", u"DtsPArbol",
         Lines({u"select cod_empr, cod_arbo, ide_arbo, nom_arbo, act_usua, act_hora, act_esta", u"from gn_arbol",
                u"where cod_empr = :CODEMPR", u"    and cod_arbo = :CODARBO", u"    and ide_arbo = :IDEARBO"}),
         {Param(u"CODEMPR", ftSmallint, 1), Param(u"CODARBO", ftSmallint, 2), Param(u"IDEARBO", ftString, cc)},
         {S(u"cod_empr"), S(u"cod_arbo"), C(u"ide_arbo", 2), V(u"nom_arbo", 40), V(u"ACT_USUA", 8), D(u"ACT_HORA"),
          V(u"ACT_ESTA", 1)},
         1,
         [](const DataPacket &a) {
             EXPECT_EQ(value(a, QStringLiteral("nom_arbo"), 0).toString(),
                       QString::fromUtf16(u"Centros de Costo de Producción"));
         }},
    };
    static const char *const nivel[] = {"QryNivel1", "QryNivel2", "QryNivel3", "QryNivel4",
                                        "QryNivel5", "QryNivel6", "QryNivel7"};
    static const char16_t *const providers[] = {u"DtsPNivel1", u"DtsPNivel2", u"DtsPNivel3", u"DtsPNivel4",
                                                u"DtsPNivel5", u"DtsPNivel6", u"DtsPNivel7"};
    for (int depth = 1; depth <= 7; ++depth)
        // The report assigns these by position, through their text.
        cases.append({nivel[depth - 1], providers[depth - 1], nivelText(depth),
                      {Param(u"CODEMPR", ftSmallint, QStringLiteral("1")), Param(u"CODARBO", ftSmallint, QStringLiteral("2")),
                       Param(u"IDEARBO", ftString, cc)},
                      nivelColumns(), nodesOf(1, 2, cc, depth)});
    return cases;
}
// clang-format on

FieldUpdate field(const char16_t *name, TFieldType type, const QVariant &newValue, const QVariant &oldValue = {},
                  bool key = false)
{
    FieldUpdate f;
    f.name = QString::fromUtf16(name);
    f.type = type;
    f.newValue = newValue;
    f.oldValue = oldValue;
    f.inKey = key;
    return f;
}

const QDateTime kPosted(QDate(2024, 5, 17), QTime(14, 25, 36, 789));

// A new gn_osgar row as the add-level operation posts it.
UpdateRequest insertNode(int company, int number, int code, const QVariant &ideNive = {}, const QDateTime &at = kPosted)
{
    UpdateRequest r;
    r.provider = QStringLiteral("DtsPGnferul");
    r.mainTable = QStringLiteral("gn_osgar");
    r.kind = UpdateKind::Insert;
    r.fields = {field(u"cod_empr", ftSmallint, company, {}, true),
                field(u"rmt_osgar", ftInteger, number, {}, true),
                field(u"cod_arbo", ftSmallint, 1),
                field(u"ide_arbo", ftFixedChar, QStringLiteral("CC")),
                field(u"num_nive", ftSmallint, 1),
                field(u"cod_nive", ftSmallint, code),
                field(u"ide_nive", ftInteger, ideNive),
                field(u"rmt_ante", ftInteger, 0),
                field(u"act_usua", ftString, QStringLiteral("JPEREZ")),
                field(u"act_hora", ftDateTime, at),
                field(u"act_esta", ftString, QStringLiteral("A"))};
    return r;
}

UpdateRequest deleteNode(int company, int number)
{
    UpdateRequest r;
    r.provider = QStringLiteral("DtsPGnferul");
    r.mainTable = QStringLiteral("gn_osgar");
    r.kind = UpdateKind::Delete;
    r.fields = {field(u"cod_empr", ftSmallint, {}, company, true), field(u"rmt_osgar", ftInteger, {}, number, true),
                field(u"cod_arbo", ftSmallint, {}, 1)};
    return r;
}

// The row of one node, as qryGnferul's answer through the server holds it.
DataPacket node(IAppServer &server, int company, int number)
{
    const DataPacket all = fetch(server, QStringLiteral("DtsPGnferul"), Lines({u"SELECT *", u"FROM  gn_osgar"}));
    DataPacket one;
    one.columns = all.columns;
    for (const dbstore::Column &c : all.values)
        one.values.emplace_back(c.type());
    for (int r = 0; r < all.rowCount; ++r)
        if (value(all, QStringLiteral("cod_empr"), r) == QVariant(company)
            && value(all, QStringLiteral("rmt_osgar"), r) == QVariant(number)) {
            for (size_t c = 0; c < all.values.size(); ++c)
                one.values[c].append(all.values[c].value(r));
            ++one.rowCount;
        }
    return one;
}

}  // namespace

namespace {

class ServerProviders : public ServerTable<ProviderCase> {};

}  // namespace

TEST_P(ServerProviders, AnswerTheColumnsTheDatasetsDeclareWithEveryRow)
{
    const ProviderCase &c = GetParam();
    TestDatabase db(engine());
    const std::unique_ptr<IAppServer> server = db.Server();
    const DataPacket answer = fetch(*server, QString::fromUtf16(c.provider), c.text, c.params);
    expectColumns(answer, c.columns);
    EXPECT_EQ(answer.rowCount, c.rows);
    if (c.check)
        c.check(answer);
}

INSTANTIATE_TEST_SUITE_P(Engine, ServerProviders, ::testing::ValuesIn(providerCases()), ServerRowName<ProviderCase>);

TEST_P(ServerTest, DtsPNivelesAnswersTheDefinitionOfItsFiveParameters)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> server = db.Server();
    auto ask = [&](int company, int tree, const QString &ide, int code, int depth, const QString &text = {}) {
        return fetch(*server, QStringLiteral("DtsPNiveles"), text,
                     {Param(u"PCODEMPR", ftSmallint, company), Param(u"PCODARBO", ftSmallint, tree),
                      Param(u"PIDEARBO", ftString, ide), Param(u"PCODNIVE", ftSmallint, code),
                      Param(u"PNUMNIVE", ftSmallint, depth)});
    };
    const DataPacket production = ask(1, 2, QStringLiteral("CC"), 230, 2);
    ASSERT_EQ(production.rowCount, 1);
    EXPECT_EQ(value(production, QStringLiteral("NOM_NIVE"), 0).toString(), QStringLiteral("Empaque"));
    EXPECT_EQ(value(production, QStringLiteral("IDE_ARBO"), 0).toString(), QStringLiteral("CC"));

    // Level code 0 is answered; the dataset's filter "COD_NIVE > 0" hides it.
    const DataPacket unclassified = ask(1, 1, QStringLiteral("CC"), 0, 1);
    ASSERT_EQ(unclassified.rowCount, 1);
    EXPECT_EQ(value(unclassified, QStringLiteral("COD_NIVE"), 0), QVariant(0));

    EXPECT_EQ(ask(1, 2, QStringLiteral("CC"), 230, 3).rowCount, 0);  // another depth
    EXPECT_EQ(ask(1, 1, QStringLiteral("PR"), 10, 1).rowCount, 0);   // another tree identifier
    EXPECT_EQ(value(ask(2, 1, QStringLiteral("CC"), 10, 1), QStringLiteral("NOM_NIVE"), 0).toString(),
              QString::fromUtf16(u"Dirección General"));
    EXPECT_THROW(ask(1, 1, QStringLiteral("CC"), 10, 1, QStringLiteral("SELECT * FROM gn_empre")), EDatabaseError);

    FetchRequest missing;
    missing.provider = QStringLiteral("DtsPNiveles");
    missing.params = {Param(u"PCODEMPR", ftSmallint, 1)};
    try {
        server->GetRecords(missing);
        ADD_FAILURE() << "a missing parameter was not refused";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PCODARBO"))) << e.what();
    }
}

TEST_P(ServerTest, ParametersAreBoundByNameAtEveryMarker)
{
    TestDatabase db(GetParam());
    const QString text = QStringLiteral("SELECT count(*) AS N FROM gn_osgar WHERE cod_empr = :emp AND rmt_ante IN "
                                        "(SELECT rmt_osgar FROM gn_osgar WHERE cod_empr = :EMP AND num_nive = :depth)");
    int expected = 0;
    for (const DemoNode &n : Demo().nodes)
        if (n.company == 1 && n.depth == 2)
            for (const DemoNode &child : Demo().nodes)
                if (child.company == 1 && child.parent == n.number)
                    ++expected;
    const BoundStatement bound =
        BindParams(text, {Param(u"Emp", ftSmallint, 1), Param(u"DEPTH", ftInteger, QStringLiteral("2"))});
    EXPECT_EQ(db.Select(bound.sql, bound.values).values[0].value(0).toInt(), expected);

    // A colon inside a literal marks nothing.
    const BoundStatement literal =
        BindParams(QStringLiteral("SELECT nom_empr FROM gn_empre WHERE nit_empr <> 'x:y' AND cod_empr = :c"),
                   {Param(u"c", ftSmallint, 2)});
    EXPECT_EQ(db.Select(literal.sql, literal.values).rowCount, 1);

    // 30,000 markers, each bound to its own value.
    QString many = QStringLiteral("SELECT count(*) FROM gn_osgar WHERE rmt_osgar IN (");
    QVector<ParamData> values;
    for (int i = 0; i < 30000; ++i) {
        many += QStringLiteral("%1:p%2").arg(i == 0 ? "" : ", ").arg(i);
        values << ParamData{QStringLiteral("P%1").arg(i), ftInteger, -i};
    }
    values.last().value = 1;
    const BoundStatement all = BindParams(many + u')', values);
    ASSERT_EQ(all.values.size(), 30000);
    int ones = 0;
    for (const DemoNode &n : Demo().nodes)
        ones += n.number == 1;
    EXPECT_EQ(db.Select(all.sql, all.values).values[0].value(0).toInt(), ones);

    // Through a provider: a marker without a parameter, a value of the wrong kind.
    const std::unique_ptr<IAppServer> server = db.Server();
    const QString trees = Lines({u" select * from gn_arbol  where cod_empr =:PCODEMPR1 and  ide_arbo =:PIDEARBO "});
    try {
        fetch(*server, QStringLiteral("DtsPGnArbol"), trees, {Param(u"pcodempr1", ftSmallint, 1)});
        ADD_FAILURE() << "a marker without a parameter was not refused";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PIDEARBO"))) << e.what();
    }
    EXPECT_THROW(fetch(*server, QStringLiteral("DtsPGnArbol"), trees,
                       {Param(u"PCODEMPR1", ftSmallint, QStringLiteral("uno")), Param(u"PIDEARBO", ftString, "CC")}),
                 EDatabaseError);
}

TEST_P(ServerTest, UnknownProviderIsRefusedByName)
{
    TestDatabase db(GetParam(), false);
    const std::unique_ptr<IAppServer> server = db.Server();
    try {
        fetch(*server, QStringLiteral("Query1"), Lines({u"select nom_empr,nit_empr,bmp_repo from gn_empre"}));
        ADD_FAILURE() << "provider Query1 answered";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Query1"))) << e.what();
    }
}

namespace {

struct TextCase {
    const char *name;
    const char16_t *text;
};

// Texts that a client could send instead of the module's.
const TextCase refusedTexts[] = {
    // Ends the read-only transaction and deletes, past a comment that
    // nests on PostgreSQL; with [ and ` in place of the quote too.
    {"CommitAndDeletePastANestedComment",
     u"SELECT 1 /* /* */ \" */ ; COMMIT; DELETE FROM gn_osgar WHERE cod_empr = 3 /* \" */"},
    {"CommitAndDeletePastANestedCommentWithABracket",
     u"SELECT 1 /* /* */ [ */ ; COMMIT; DELETE FROM gn_osgar WHERE cod_empr = 3 /* ] */"},
    {"CommitAndUpdatePastANestedCommentWithABacktick",
     u"SELECT 1 /* /* */ ` */ ; COMMIT; UPDATE gn_osgar SET cod_nive = 0 /* ` */"},
    {"CommitAndCreateATablePastANestedComment",
     u"SELECT 1 /* /* */ \" */ ; COMMIT; CREATE TABLE intrusa (x int) /* \" */"},
    {"CommitAndDropATablePastANestedComment", u"SELECT 1 /* /* */ \" */ ; COMMIT; DROP TABLE gn_empre /* \" */"},
    // Other sessions, the caller's time, the disk, the memory.
    {"EndOtherSessions", u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"},
    {"SleepAnHour", u"SELECT pg_sleep(3600)"},
    {"SortAHugeSeries", u"SELECT count(*) FROM generate_series(1, 1000000000000) a ORDER BY 1"},
    {"RecurseWithoutEnd", u"WITH RECURSIVE c(x) AS (SELECT 1 UNION SELECT x + 1 FROM c) SELECT count(*) FROM c"},
    {"AHugeBlob", u"SELECT randomblob(500000000)"},
    // Plain changes and plain reading that the module never sends.
    {"Delete", u"DELETE FROM gn_osgar"},
    {"SelectThenDelete", u"SELECT * FROM gn_osgar; DELETE FROM gn_osgar"},
    {"ACount", u"SELECT count(*) FROM gn_osgar"},
    {"AModulesTextWithACondition", u"SELECT *\r\nFROM  gn_osgar\r\nWHERE 1 = 1\r\n"},
    {"AModulesTextThenDelete", u"SELECT *\r\nFROM  gn_osgar; DELETE FROM gn_osgar\r\n"},
    {"AModulesTextInLowerCase", u"select *\r\nfrom  gn_osgar\r\n"},
    {"Empty", u""},
    {"Blank", u"   \r\n"},
};

class ServerRefusedText : public ServerTable<TextCase> {};

}  // namespace

// Each refused by every reading provider, naming it, and nothing changes.
TEST_P(ServerRefusedText, IsRunByNoProvider)
{
    TestDatabase db(engine());
    const std::unique_ptr<IAppServer> server = db.Server();
    const QStringList before = SortedRows(db.Select(QStringLiteral("SELECT * FROM gn_osgar")));
    const QString text = QString::fromUtf16(GetParam().text);
    SCOPED_TRACE(text.toStdString());
    const char16_t *const providers[] = {u"DtsPGnferul", u"DtsPGnArbol",  u"DtsPUnNivel",  u"DtsPGrafica",
                                         u"DtsPDepen",   u"DtsPMasNivel", u"DtsPTemporal", u"DtsPArbol",
                                         u"DtsPNivel1",  u"DtsPNivel7"};
    for (const char16_t *provider : providers) {
        try {
            fetch(*server, QString::fromUtf16(provider), text);
            ADD_FAILURE() << "provider " << QString::fromUtf16(provider).toStdString() << " ran it";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf16(provider))) << e.what();
        }
    }
    EXPECT_EQ(SortedRows(db.Select(QStringLiteral("SELECT * FROM gn_osgar"))), before);
    EXPECT_EQ(db.Count(QStringLiteral("gn_empre")), 3);
}

INSTANTIATE_TEST_SUITE_P(Engine, ServerRefusedText, ::testing::ValuesIn(refusedTexts), ServerRowName<TextCase>);

namespace {

class ServerModuleText : public ServerTable<TextCase> {};

}  // namespace

// The module's texts with other blanks and line ends are the same texts;
// another provider's text is not.
TEST_P(ServerModuleText, WithOtherBlanksIsTheSameTextOfItsProviderOnly)
{
    TestDatabase db(engine());
    const std::unique_ptr<IAppServer> server = db.Server();
    const QString text = QString::fromUtf16(GetParam().text);
    SCOPED_TRACE(text.toStdString());
    const QVector<ParamData> company = {Param(u"PCODEMPR5", ftSmallint, 1)};
    EXPECT_EQ(fetch(*server, QStringLiteral("DtsPTemporal"), text, company).values[0].value(0),
              QVariant(largestNumber(1)));
    EXPECT_THROW(fetch(*server, QStringLiteral("DtsPGnferul"), text, company), EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ServerModuleText,
    ::testing::Values(
        TextCase{"BlanksAndLineEnds",
                 u" SELECT MAX(rmt_osgar) AS MAXIMO \r\n FROM gn_osgar \r\n WHERE cod_empr =:PCODEMPR5 \r\n"},
        TextCase{"OneLine", u"SELECT MAX(rmt_osgar) AS MAXIMO FROM gn_osgar WHERE cod_empr =:PCODEMPR5"},
        TextCase{"TabsAndNewLines",
                 u"\tSELECT  MAX(rmt_osgar)  AS MAXIMO\n\nFROM gn_osgar\nWHERE cod_empr =:PCODEMPR5"}),
    ServerRowName<TextCase>);

TEST_P(ServerTest, AModulesTextWithAnAddedConditionIsAnotherText)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> server = db.Server();
    const QVector<ParamData> company = {Param(u"PCODEMPR5", ftSmallint, 1)};
    EXPECT_THROW(fetch(*server, QStringLiteral("DtsPTemporal"),
                       QStringLiteral("SELECT MAX(rmt_osgar) AS MAXIMO FROM gn_osgar WHERE cod_empr =:PCODEMPR5 "
                                      "OR 1 = 1"),
                       company),
                 EDatabaseError);
}

namespace {

struct StatementCase {
    const char *name;
    const char *text;
};

class ServerReadingStatement : public ServerTable<StatementCase> {};

}  // namespace

TEST_P(ServerReadingStatement, HoldsToOneStatementThatReads)
{
    // Below the list of the module's statements: the session itself runs a
    // reading statement alone and refuses a change sent as one.
    TestDatabase db(engine());
    const QStringList before = SortedRows(db.Select(QStringLiteral("SELECT * FROM gn_osgar")));
    {
        SqlSession session(db.signOn(), SqlSession::Open::Existing);
        const QString text = QString::fromUtf8(GetParam().text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(session.Select(text, text.contains(u'?') ? QVariantList{1} : QVariantList{}), EDatabaseError);
        // The session still works afterwards.
        EXPECT_EQ(session.Select(QStringLiteral("SELECT count(*) FROM gn_empre")).values[0].value(0).toInt(), 3);
    }
    EXPECT_EQ(SortedRows(db.Select(QStringLiteral("SELECT * FROM gn_osgar"))), before);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ServerReadingStatement,
    ::testing::Values(StatementCase{"Delete", "DELETE FROM gn_osgar WHERE cod_empr = ?"},
                      StatementCase{"Update", "UPDATE gn_empre SET emp_defa = 'N'"},
                      StatementCase{
                          "CommitAndDeletePastANestedComment",
                          "SELECT 1 /* /* */ \" */ ; COMMIT; DELETE FROM gn_osgar WHERE cod_empr = 3 /* \" */"},
                      StatementCase{"SelectThenDelete", "SELECT 1; DELETE FROM gn_osgar"},
                      StatementCase{"SelectCommitAndDelete", "SELECT 1; COMMIT; DELETE FROM gn_osgar"}),
    ServerRowName<StatementCase>);

namespace {

struct LimitCase {
    const char *name;
    const char *sqlite, *postgresql;  // the statement on each engine
    const char *message;
};

class ServerStatementLimit : public ServerTable<LimitCase> {};

const char *const kMillionRows =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) SELECT x FROM c";

}  // namespace

// The bounds on a reading statement, each a setting: a statement past its
// time, an answer past its size, a value past the answer's size.
TEST_P(ServerStatementLimit, StopsAReadingStatementWithAClearError)
{
    const LimitCase &c = GetParam();
    TestDatabase db(engine(), false);
    SqlLimits limits;
    limits.statementSeconds = 1;
    limits.answerBytes = 1 << 20;
    SqlSession session(db.signOn(), SqlSession::Open::Existing, limits);
    const QString text = QString::fromUtf8(engine() == Engine::PostgreSQL ? c.postgresql : c.sqlite);
    SCOPED_TRACE(text.toStdString());
    try {
        session.Select(text);
        ADD_FAILURE() << "the statement ran to its end";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.what();
    }
    EXPECT_EQ(session.Select(QStringLiteral("SELECT count(*) FROM gn_progr")).values[0].value(0).toInt(), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ServerStatementLimit,
    ::testing::Values(LimitCase{"Time",
                                "WITH RECURSIVE c(x) AS (SELECT 1 UNION SELECT x + 1 FROM c) SELECT count(*) FROM c",
                                "SELECT pg_sleep(30)", "longer than the limit of 1 s"},
                      LimitCase{"AnswerSize", kMillionRows, kMillionRows, "larger than the limit of 1 MB"},
                      LimitCase{"ValueSize", "SELECT randomblob(5000000)", "SELECT repeat('x', 5000000)",
                                "larger than the limit of 1 MB"}),
    ServerRowName<LimitCase>);

// The settings come from the environment; a bad one is a clear error.
TEST_P(ServerTest, TheLimitsOfAReadingStatementComeFromTheEnvironment)
{
    TestDatabase db(GetParam(), false);
    qputenv("ZGNOSGAR_STATEMENT_TIMEOUT", "7");
    qputenv("ZGNOSGAR_ANSWER_LIMIT_MB", "3");
    EXPECT_EQ(SqlLimits::FromEnvironment().statementSeconds, 7);
    EXPECT_EQ(SqlLimits::FromEnvironment().answerBytes, 3 << 20);
    qputenv("ZGNOSGAR_ANSWER_LIMIT_MB", "mucho");
    try {
        SqlSession bad(db.signOn(), SqlSession::Open::Existing);
        ADD_FAILURE() << "a bad setting was taken";
    } catch (const EConnectionError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ZGNOSGAR_ANSWER_LIMIT_MB"))) << e.what();
    }
    qunsetenv("ZGNOSGAR_STATEMENT_TIMEOUT");
    qunsetenv("ZGNOSGAR_ANSWER_LIMIT_MB");
    EXPECT_EQ(SqlLimits::FromEnvironment().statementSeconds, SqlLimits().statementSeconds);
}

TEST_P(ServerTest, APostIsVisibleToASecondServerAsSoonAsItReturns)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> writer = db.Server();
    const std::unique_ptr<IAppServer> reader = db.Server();
    const int number = largestNumber(1) + 1;
    EXPECT_EQ(node(*reader, 1, number).rowCount, 0);

    writer->ApplyUpdate(insertNode(1, number, 20));

    const DataPacket posted = node(*reader, 1, number);
    ASSERT_EQ(posted.rowCount, 1);
    EXPECT_EQ(value(posted, QStringLiteral("cod_empr"), 0), QVariant(1));
    EXPECT_EQ(value(posted, QStringLiteral("rmt_osgar"), 0), QVariant(number));
    EXPECT_EQ(value(posted, QStringLiteral("cod_nive"), 0), QVariant(20));
    EXPECT_EQ(value(posted, QStringLiteral("ide_arbo"), 0), QVariant(QStringLiteral("CC")));
    EXPECT_TRUE(value(posted, QStringLiteral("ide_nive"), 0).isNull());
    EXPECT_EQ(value(posted, QStringLiteral("rmt_ante"), 0), QVariant(0));
    EXPECT_EQ(value(posted, QStringLiteral("act_usua"), 0), QVariant(QStringLiteral("JPEREZ")));
    EXPECT_EQ(value(posted, QStringLiteral("act_hora"), 0).toDateTime(), kPosted);
    EXPECT_EQ(value(posted, QStringLiteral("act_esta"), 0), QVariant(QStringLiteral("A")));

    // The read-back of the new number sees it too.
    const DataPacket largest = fetch(*reader, QStringLiteral("DtsPTemporal"),
                                     Lines({u" select max(rmt_osgar) from gn_osgar ", u" where cod_empr =:PCODEMPR3 "}),
                                     {Param(u"PCODEMPR3", ftSmallint, 1)});
    EXPECT_EQ(largest.values[0].value(0), QVariant(number));
}

namespace {

struct ZoneCase {
    const char *name;
    const char *tz;
    int number;  // the node posted, at 14:25 and as many minutes
};

class ServerTimeZone : public ServerTable<ZoneCase> {};

}  // namespace

TEST_P(ServerTimeZone, ADateAndTimeComesBackAsItWasPosted)
{
    const ZoneCase &c = GetParam();
    TestDatabase db(engine(), false);
    const std::unique_ptr<IAppServer> server = db.Server();
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", c.tz);
    tzset();
    const QDateTime at(QDate(2024, 5, 17), QTime(14, 25 + c.number, 36, 789));
    server->ApplyUpdate(insertNode(1, c.number, 20, {}, at));
    const DataPacket row = node(*server, 1, c.number);
    EXPECT_EQ(value(row, QStringLiteral("act_hora"), 0).toDateTime(), at);
    // Found by the same local time, too.
    EXPECT_EQ(db.Select(QStringLiteral("SELECT rmt_osgar FROM gn_osgar WHERE act_hora = ?"), {at}).rowCount, 1);
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
}

INSTANTIATE_TEST_SUITE_P(Engine, ServerTimeZone,
                         ::testing::Values(ZoneCase{"America_Bogota", "America/Bogota", 1},
                                           ZoneCase{"Asia_Kolkata", "Asia/Kolkata", 2}, ZoneCase{"UTC", "UTC", 3}),
                         ServerRowName<ZoneCase>);

TEST_P(ServerTest, TextsComeBackAsStoredEmptyOrRepeated)
{
    TestDatabase db(GetParam());
    SqlSession session(db.signOn(), SqlSession::Open::Existing);
    session.Execute(QStringLiteral("UPDATE gn_osgar SET act_usua = ? WHERE rmt_osgar % 3 = 0"), {QStringLiteral("")});
    session.Execute(QStringLiteral("UPDATE gn_osgar SET act_usua = NULL WHERE rmt_osgar % 3 = 1"));
    // The level names repeat on every node of a level.
    const DataPacket answer = session.Select(QStringLiteral(
        "SELECT a.rmt_osgar, a.act_usua, b.nom_nive, a.cod_empr, a.cod_arbo, a.ide_arbo, a.num_nive, a.cod_nive "
        "FROM gn_osgar a, gn_nivel b WHERE a.cod_empr = b.cod_empr AND a.cod_arbo = b.cod_arbo "
        "AND a.ide_arbo = b.ide_arbo AND a.num_nive = b.num_nive AND a.cod_nive = b.cod_nive "
        "ORDER BY a.cod_empr, a.rmt_osgar"));
    ASSERT_GT(answer.rowCount, 10);
    ASSERT_EQ(answer.values.size(), 8u);
    for (int r = 0; r < answer.rowCount; ++r) {
        const int number = answer.values[0].value(r).toInt();
        const QVariant user = answer.values[1].value(r);
        SCOPED_TRACE(number);
        if (number % 3 == 1) {
            EXPECT_TRUE(user.isNull());
        } else {
            ASSERT_EQ(user.typeId(), QMetaType::QString);
            EXPECT_FALSE(user.toString().isNull());
            EXPECT_EQ(user.toString().isEmpty(), number % 3 == 0);
        }
        ASSERT_EQ(answer.values[2].value(r).typeId(), QMetaType::QString);
        EXPECT_EQ(answer.values[2].value(r).toString(),
                  levelName(answer.values[3].value(r).toInt(), answer.values[4].value(r).toInt(),
                            answer.values[5].value(r).toString(), answer.values[6].value(r).toInt(),
                            answer.values[7].value(r).toInt()));
    }
}

TEST_P(ServerTest, ADeleteIsVisibleToASecondServerAsSoonAsItReturns)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> writer = db.Server();
    const std::unique_ptr<IAppServer> reader = db.Server();
    const DemoNode &leaf = Demo().nodes.last();
    ASSERT_EQ(node(*reader, leaf.company, leaf.number).rowCount, 1);
    const int nodes = db.Count(QStringLiteral("gn_osgar"));

    writer->ApplyUpdate(deleteNode(leaf.company, leaf.number));

    EXPECT_EQ(node(*reader, leaf.company, leaf.number).rowCount, 0);
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), nodes - 1);
}

TEST_P(ServerTest, APostWithAnExistingKeyIsRefusedAndChangesNothing)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> server = db.Server();
    const DemoNode &existing = Demo().nodes[10];
    const QStringList before = SortedRows(node(*server, existing.company, existing.number));
    const int nodes = db.Count(QStringLiteral("gn_osgar"));

    try {
        server->ApplyUpdate(insertNode(existing.company, existing.number, 40, 7));
        ADD_FAILURE() << "the duplicate key was accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.Message().trimmed().isEmpty());
    }

    EXPECT_EQ(SortedRows(node(*server, existing.company, existing.number)), before);
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), nodes);
    // The connection goes on working after the refusal.
    server->ApplyUpdate(insertNode(existing.company, largestNumber(existing.company) + 1, 40));
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), nodes + 1);
}

TEST_P(ServerTest, AChangeToARowThatIsNotThereIsRefused)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> server = db.Server();
    const int nodes = db.Count(QStringLiteral("gn_osgar"));
    EXPECT_THROW(server->ApplyUpdate(deleteNode(1, 99999)), EDatabaseError);

    UpdateRequest modify = deleteNode(2, 99999);
    modify.kind = UpdateKind::Modify;
    modify.fields[2].newValue = 5;
    EXPECT_THROW(server->ApplyUpdate(modify), EDatabaseError);
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), nodes);
}

TEST_P(ServerTest, AModifyChangesTheRowItsKeyNames)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> writer = db.Server();
    const std::unique_ptr<IAppServer> reader = db.Server();
    const DemoNode &n = Demo().nodes[20];
    UpdateRequest modify;
    modify.provider = QStringLiteral("DtsPGnferul");
    modify.kind = UpdateKind::Modify;
    modify.fields = {field(u"cod_empr", ftSmallint, n.company, n.company, true),
                     field(u"rmt_osgar", ftInteger, n.number, n.number, true),
                     field(u"act_esta", ftString, QStringLiteral("M"), QStringLiteral("A"))};
    writer->ApplyUpdate(modify);
    EXPECT_EQ(value(node(*reader, n.company, n.number), QStringLiteral("act_esta"), 0), QVariant(QStringLiteral("M")));
    EXPECT_EQ(value(node(*reader, n.company, n.number + 1), QStringLiteral("act_esta"), 0),
              QVariant(QStringLiteral("A")));
}

namespace {

struct ChangeCase {
    const char *name;
    UpdateRequest (*request)(int number);  // a change to a new node of company 1
};

UpdateRequest ofAnotherProvider(int number)
{
    UpdateRequest r = insertNode(1, number, 20);
    r.provider = QStringLiteral("DtsPGrafica");
    return r;
}

UpdateRequest toAnotherTable(int number)
{
    UpdateRequest r = insertNode(1, number, 20);
    r.mainTable = QStringLiteral("gn_arbol");
    return r;
}

UpdateRequest withAForeignField(int number)
{
    UpdateRequest r = insertNode(1, number, 20);
    r.fields << field(u"nom_arbo) VALUES (1); DROP TABLE gn_osgar; --", ftString, QStringLiteral("x"));
    return r;
}

UpdateRequest withATooLongText(int number)
{
    UpdateRequest r = insertNode(1, number, 20);
    r.fields[8].newValue = QStringLiteral("USUARIO-LARGO");
    return r;
}

UpdateRequest withANumberOutOfRange(int number)
{
    return insertNode(1, number, 40000);
}

UpdateRequest withATextForANumber(int number)
{
    UpdateRequest r = insertNode(1, number, 20);
    r.fields[1].newValue = QStringLiteral("siguiente");
    return r;
}

UpdateRequest withoutAKey(int)
{
    UpdateRequest r = deleteNode(1, 1);
    r.fields.removeAt(1);
    return r;
}

class ServerRefusedChange : public ServerTable<ChangeCase> {};

}  // namespace

TEST_P(ServerRefusedChange, ChangesNothing)
{
    TestDatabase db(engine());
    const std::unique_ptr<IAppServer> server = db.Server();
    const int nodes = db.Count(QStringLiteral("gn_osgar"));
    EXPECT_THROW(server->ApplyUpdate(GetParam().request(largestNumber(1) + 1)), EDatabaseError);
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), nodes);
    EXPECT_EQ(node(*server, 1, 1).rowCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ServerRefusedChange,
    ::testing::Values(ChangeCase{"OtherProvider", ofAnotherProvider}, ChangeCase{"OtherTable", toAnotherTable},
                      ChangeCase{"ForeignField", withAForeignField}, ChangeCase{"TooLong", withATooLongText},
                      ChangeCase{"OutOfRange", withANumberOutOfRange}, ChangeCase{"NotANumber", withATextForANumber},
                      ChangeCase{"NoKey", withoutAKey}),
    ServerRowName<ChangeCase>);

// The hint may be left out, or given in another case.
TEST_P(ServerTest, AChangesTableHintMayBeLeftOutOrGivenInAnotherCase)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> server = db.Server();
    const int nodes = db.Count(QStringLiteral("gn_osgar"));
    const int number = largestNumber(1) + 1;
    UpdateRequest noHint = insertNode(1, number, 20);
    noHint.mainTable.clear();
    server->ApplyUpdate(noHint);
    UpdateRequest upper = insertNode(1, number + 1, 30);
    upper.mainTable = QStringLiteral("GN_OSGAR");
    server->ApplyUpdate(upper);
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), nodes + 2);
}

TEST_P(ServerTest, BuscarPathProgramaArregloAnswersTheMenuPathAsCommaText)
{
    TestDatabase db(GetParam(), false);
    const std::unique_ptr<IAppServer> server = db.Server();
    const QString password = QStringLiteral("Clave-Secreta-77");
    LogRecorder log;

    QVariantList args{QVariantList{QStringLiteral("\"ZTroncal\"")}, QStringLiteral("JPEREZ %1 1A").arg(password),
                      QStringLiteral("A"), QStringLiteral("JPEREZ"), QVariant()};
    ASSERT_EQ(args[0].toList()[0].toString().size(), 10);
    server->Invoke(QStringLiteral("BuscarPathProgramaArreglo"), args);

    ASSERT_EQ(args.size(), 5);
    const QVariantList answer = args[4].toList();
    ASSERT_FALSE(answer.isEmpty());
    TStringList items;
    items.SetCommaText(answer[0].toString());
    EXPECT_EQ(items.Items(), (QStringList{QString::fromUtf16(u"Menú Principal"), QString::fromUtf16(u"Configuración"),
                                          QString::fromUtf16(u"Definición de Árboles")}));
    EXPECT_EQ(args[2], QVariant(QStringLiteral("A")));
    EXPECT_EQ(args[3], QVariant(QStringLiteral("JPEREZ")));

    // A program the server does not know: element 0 is there, and empty.
    QVariantList unknown{QVariantList{QStringLiteral("\"ZNoExiste\"")}, args[1], QString(), QString(), QVariant()};
    server->Invoke(QStringLiteral("BuscarPathProgramaArreglo"), unknown);
    ASSERT_EQ(unknown[4].toList().size(), 1);
    items.SetCommaText(unknown[4].toList()[0].toString());
    EXPECT_EQ(items.Count(), 0);

    // Wrong calls name the method, never the password.
    QVariantList three{args[0], args[1], QVariant()};
    for (const QString &method : {QStringLiteral("BuscarPathPrograma"), QStringLiteral("BuscarPathProgramaArreglo")}) {
        try {
            server->Invoke(method, three);
            ADD_FAILURE() << method.toStdString() << " answered";
        } catch (const EOleError &e) {
            EXPECT_FALSE(e.Message().contains(password)) << e.what();
        }
    }
    EXPECT_FALSE(log.contains(password));
}

TEST_P(ServerTest, TheServerIsActivatedByItsNameOrItsClassIdentifier)
{
    TestDatabase db(GetParam(), false);
    EXPECT_TRUE(ServerRegistry::IsRegistered(QString::fromUtf16(ZGNOSGAR_SERVER_NAME)));
    const std::unique_ptr<IAppServer> byGuid =
        ServerRegistry::Activate(QString::fromUtf16(ZGNOSGAR_SERVER_GUID), db.signOn());
    EXPECT_EQ(fetch(*byGuid, QStringLiteral("dtsptemporal"),
                    Lines({u" SELECT MAX(rmt_osgar) AS MAXIMO ", u" FROM gn_osgar ", u" WHERE cod_empr =:PCODEMPR5 "}),
                    {Param(u"PCODEMPR5", ftSmallint, 1)})
                  .rowCount,
              1);
}

TEST_P(ServerTest, CreateDatabaseKeepsAnExistingDatabaseUnlessForced)
{
    TestDatabase db(GetParam(), false);
    EXPECT_TRUE(DatabaseExists(db.signOn()));
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), 0);
    EXPECT_EQ(db.Count(QStringLiteral("gn_progr")), 9);
    EXPECT_THROW(CreateDatabase(db.signOn(), true), EDatabaseError);
    EXPECT_EQ(db.Count(QStringLiteral("gn_empre")), 0);

    CreateDatabase(db.signOn(), true, true);
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), Demo().nodes.size());
    EXPECT_EQ(db.Count(QStringLiteral("gn_progr")), 9);
}

TEST_P(ServerTest, TheDemoDataHoldsWhatTheModuleShows)
{
    TestDatabase db(GetParam());
    const std::unique_ptr<IAppServer> server = db.Server();
    const DataPacket companies =
        db.Select(QStringLiteral("SELECT cod_empr, emp_defa, bmp_repo FROM gn_empre ORDER BY cod_empr"));
    ASSERT_EQ(companies.rowCount, 3);
    int defaults = 0;
    for (int r = 0; r < companies.rowCount; ++r)
        if (value(companies, QStringLiteral("emp_defa"), r).toString() == u"S") {
            ++defaults;
            QImage logo;
            EXPECT_TRUE(logo.loadFromData(value(companies, QStringLiteral("bmp_repo"), r).toByteArray(), "PNG"));
            EXPECT_FALSE(logo.isNull());
        }
    EXPECT_EQ(defaults, 1);

    // Company 1's trees of identifier CC: one of code 0, one without nodes.
    const DataPacket trees =
        fetch(*server, QStringLiteral("DtsPGnArbol"),
              Lines({u" select * from gn_arbol  where cod_empr =:PCODEMPR1 and  ide_arbo =:PIDEARBO "}),
              {Param(u"PCODEMPR1", ftSmallint, 1), Param(u"PIDEARBO", ftString, QStringLiteral("CC"))});
    QList<int> codes;
    int withoutNodes = 0;
    for (int r = 0; r < trees.rowCount; ++r) {
        const int code = value(trees, QStringLiteral("cod_arbo"), r).toInt();
        codes << code;
        const int levels = value(trees, QStringLiteral("can_nive"), r).toInt();
        EXPECT_TRUE(levels >= 3 && levels <= 5) << "tree " << code;
        const DataPacket nodes = db.Select(
            QStringLiteral("SELECT count(*) FROM gn_osgar WHERE cod_empr = 1 AND cod_arbo = ? AND ide_arbo = 'CC'"),
            {code});
        if (nodes.values[0].value(0).toInt() == 0)
            ++withoutNodes;
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(withoutNodes, 1);
    EXPECT_GE(db.Count(QStringLiteral("gn_osgar")), 200);

    // Definitions of level code 0 exist, and qryUnNivel's text never offers them.
    EXPECT_GE(db.Select(QStringLiteral("SELECT count(*) FROM gn_nivel WHERE cod_nive = 0")).values[0].value(0).toInt(),
              1);
    const DataPacket offered =
        fetch(*server, QStringLiteral("DtsPUnNivel"),
              Lines({u"select  cod_empr, cod_arbo,ide_arbo,num_nive,cod_nive,nom_nive", u"from    gn_nivel",
                     u"where cod_empr = :cod_empr", u"and     cod_arbo = :cod_arbo", u"and     ide_arbo  = :ide_arbo",
                     u"and     cod_nive <> 0", u""}),
              {Param(u"COD_EMPR", ftInteger, 1), Param(u"COD_ARBO", ftInteger, 1),
               Param(u"IDE_ARBO", ftString, QStringLiteral("CC"))});
    ASSERT_GT(offered.rowCount, 0);
    for (int r = 0; r < offered.rowCount; ++r)
        EXPECT_NE(value(offered, QStringLiteral("cod_nive"), r), QVariant(0));
}
