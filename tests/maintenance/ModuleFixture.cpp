#include "ModuleFixture.h"

#include "ZGnOsgarIdentity.h"
#include "maintenance/DGnOsgar.h"
#include "server/SqlSession.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

Engine TestEngine()
{
    return ZEMBAL_TEST_POSTGRESQL ? Engine::PostgreSQL : Engine::SQLite;
}

ModuleDatabase::ModuleDatabase() : db_(TestEngine(), /*demo*/ false)
{
    Exec("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (1, 'Empresa Uno', '900.1', 'S')");
    Exec("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (2, 'Empresa Dos', '900.2', 'N')");
    const QVariantList trees[] = {
        {1, 1, "CC", "Arbol Uno", 3},   {1, 2, "CC", "Arbol Dos", 4},          {1, 0, "CC", "Plantilla", 3},
        {1, 3, "CC", "Arbol Vacio", 3}, {1, 4, "XX", "Otro Identificador", 3}, {2, 1, "CC", "Arbol Empresa Dos", 3},
    };
    for (const QVariantList &t : trees)
        Exec("INSERT INTO gn_arbol (cod_empr, cod_arbo, ide_arbo, nom_arbo, can_nive, act_esta) VALUES (?, ?, ?, ?, ?, "
             "'A')",
             t);
    const QVariantList levels[] = {
        {1, 1, "CC", 1, 1, "Gerencia", 101},       {1, 1, "CC", 1, 2, "Operaciones", 102},
        {1, 1, "CC", 1, 0, "Sin Clasificar", 100}, {1, 1, "CC", 2, 1, "Contabilidad", 201},
        {1, 1, "CC", 2, 2, "Tesoreria", 202},      {1, 1, "CC", 2, 3, "Planta", 203},
        {1, 1, "CC", 3, 1, "Caja", 301},           {1, 2, "CC", 1, 1, "Zona", 401},
        {1, 3, "CC", 1, 1, "Sede", 501},           {2, 1, "CC", 1, 1, "Division", 601},
    };
    for (const QVariantList &l : levels)
        Exec("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) VALUES (?, "
             "?, ?, ?, ?, ?, ?)",
             l);
    const QVariantList nodes[] = {
        {1, 10, 1, "CC", 1, 1, 101, 0},         {1, 11, 1, "CC", 1, 2, 102, 0},  {1, 20, 1, "CC", 2, 1, 201, 10},
        {1, 21, 1, "CC", 2, 2, 202, 10},        {1, 30, 1, "CC", 3, 1, 301, 20}, {1, 40, 1, "CC", 2, 3, 203, 11},
        {1, 42, 1, "CC", 2, 9, QVariant(), 11}, {1, 41, 2, "CC", 1, 1, 401, 0},  {2, 5, 1, "CC", 1, 1, 601, 0},
    };
    for (const QVariantList &n : nodes)
        Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante, "
             "act_usua, act_esta) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'ADMIN', 'A')",
             n);
}

void ModuleDatabase::Exec(const QString &sql, const QVariantList &values) const
{
    SqlSession session(signOn(), SqlSession::Open::Existing);
    session.Execute(sql, values);
}

QVariantList ModuleDatabase::Column(const QString &sql, const QVariantList &values) const
{
    SqlSession session(signOn(), SqlSession::Open::Existing);
    const DataPacket p = session.Select(sql, values);
    QVariantList first;
    for (int r = 0; r < p.rowCount; ++r)
        first << p.values[0].value(r);
    return first;
}

std::unique_ptr<XDCOMConnection> Connect(const SignOn &signOn)
{
    auto c = std::make_unique<XDCOMConnection>();
    c->SetServerName(QString::fromUtf16(ZGNOSGAR_SERVER_NAME));
    c->SetServerGUID(QString::fromUtf16(ZGNOSGAR_SERVER_GUID));
    c->SetSignOnSettings(signOn);
    c->SetConnected(true);
    return c;
}

std::unique_ptr<TDtmGnOsgar> NewDataModule(XDCOMConnection *connection, TDataSet *companies)
{
    auto dm = std::make_unique<TDtmGnOsgar>(nullptr);
    for (XClientDataSet *ds : dm->findChildren<XClientDataSet *>())
        ds->SetRemoteServer(connection);
    dm->qryGnferuldtfNmbEmpresa->SetLookupDataSet(companies);
    return dm;
}

QVariantList Values(TDataSet *ds, const QString &field)
{
    QVariantList out;
    const TField *f = ds->FieldByName(field);
    for (int r = 0; r < ds->RowCount(); ++r)
        out << ds->RowValue(r, f);
    return out;
}

int GuardarCaptura(const QImage &shot, const QString &name)
{
    const QString dir = QDir(QStringLiteral(ZEMBAL_ARTIFACT_DIR)).absolutePath();
    QDir().mkpath(dir);
    const QString file =
        dir + u'/' + name + u'-' + QString::fromStdString(EngineName(TestEngine())) + QStringLiteral(".png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    return int(colours.size());
}
