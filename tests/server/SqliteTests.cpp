#include "EngineTests.h"

#include "SqlText.h"
#include "ZGnOsgarIdentity.h"
#include "rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

ZEMBAL_INSTANTIATE_SERVER_TESTS(Engine::SQLite);

namespace {

SignOn sqliteSignOn(const QString &file)
{
    SignOn s;
    s.protocol = QStringLiteral("SQLITE");
    s.alias = file;
    s.password = QStringLiteral("no-se-usa");
    return s;
}

std::unique_ptr<IAppServer> activate(const SignOn &s)
{
    return ServerRegistry::Activate(QString::fromUtf16(ZGNOSGAR_SERVER_NAME), s);
}

} // namespace

TEST(SqliteSignOn, AMissingFileIsAnErrorAndIsNotCreated)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("no-existe.db"));
    try {
        activate(sqliteSignOn(file));
        ADD_FAILURE() << "a missing database file was opened";
    } catch (const EConnectionError &e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(SqliteSignOn, AFileThatIsNoDatabaseIsAnError)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texto.db"));
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("Esto no es una base de datos, aunque lo parezca por el nombre.\n").repeated(20));
    text.close();
    EXPECT_THROW(activate(sqliteSignOn(file)), EConnectionError);
}

TEST(SqliteSignOn, AnUnknownProtocolOrNoDatabaseIsAnError)
{
    QTemporaryDir dir;
    SignOn oracle = sqliteSignOn(dir.filePath(QStringLiteral("x.db")));
    oracle.protocol = QStringLiteral("ORACLE");
    EXPECT_THROW(activate(oracle), EConnectionError);
    EXPECT_THROW(activate(sqliteSignOn(QStringLiteral("  "))), EConnectionError);
}

TEST(SqliteSignOn, EachServerHasAConnectionOfItsOwn)
{
    TestDatabase db(Engine::SQLite, false);
    auto first = db.Server();
    auto second = db.Server();
    first.reset();
    FetchRequest request;
    request.provider = QStringLiteral("DtsPTemporal");
    request.commandText = QStringLiteral("SELECT count(*) FROM gn_progr");
    EXPECT_EQ(second->GetRecords(request).values[0][0].toInt(), 9);
}

TEST(CommandText, MarkersBecomePositionsBoundByName)
{
    const BoundStatement b = BindParams(
        QStringLiteral("SELECT a::int FROM t WHERE b = :x AND c = ':y' AND d = \":z\" AND e = :X AND f = :n"),
        {Param(u"X", ftString, QStringLiteral("uno")), Param(u"N", ftSmallint, QStringLiteral(" 5"))});
    EXPECT_EQ(b.sql, QStringLiteral("SELECT a::int FROM t WHERE b = ? AND c = ':y' AND d = \":z\" AND e = ? AND f = ?"));
    EXPECT_EQ(b.values, (QVariantList{QStringLiteral("uno"), QStringLiteral("uno"), 5}));

    const BoundStatement nulls = BindParams(QStringLiteral("SELECT :a, :b"),
                                            {Param(u"a", ftInteger, QVariant()), Param(u"b", ftDateTime, QVariant())});
    ASSERT_EQ(nulls.values.size(), 2);
    EXPECT_TRUE(nulls.values[0].isNull());
    EXPECT_TRUE(nulls.values[1].isNull());
}

TEST(CommandText, OnlyOneReadingStatementPasses)
{
    struct Case {
        const char16_t *text;
        bool accepted;
    };
    const Case cases[] = {
        {u"SELECT 1", true},
        {u"  select *\r\nfrom gn_osgar\r\n", true},
        {u"(SELECT 1)", true},
        {u"WITH a AS (SELECT 1 AS x) SELECT x FROM a", true},
        {u"WITH a AS (SELECT 1 AS x) DELETE FROM gn_osgar", false},
        {u"SELECT 1; ", true},
        {u"SELECT 1; -- fin", true},
        {u"SELECT 1; /* fin */", true},
        {u"SELECT 1;;", false},
        {u"SELECT 1; SELECT 2", false},
        {u"SELECT ';' AS punto_y_coma", true},
        {u"SELECT 'it''s; DELETE' AS x", true},
        {u"SELECT $$; DELETE FROM t$$ AS x", true},
        {u"SELECT $tag$ ; DROP $tag$ AS x", true},
        {u"SELECT E'\\'; DELETE FROM t' AS x", true},
        {u"SELECT '\\'; DELETE FROM t", false},
        {u"SELECT \"delete\" FROM t", true},
        {u"SELECT 1 /* sin cerrar", false},
        {u"SELECT \"sin cerrar", false},
        {u"INSERT INTO t SELECT 1", false},
        {u"SELECT * FROM t FOR UPDATE", false},
        {u"SELECT * INTO nueva FROM t", false},
        {u"MERGE INTO t USING u ON true WHEN MATCHED THEN DELETE", false},
        {u"VALUES (1)", false},
        {u"EXPLAIN SELECT 1", false},
        {u"-- solo un comentario", false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        if (c.accepted) {
            EXPECT_NO_THROW(CheckReadingStatement(text, QStringLiteral("DtsPTemporal")));
        } else {
            try {
                CheckReadingStatement(text, QStringLiteral("DtsPTemporal"));
                ADD_FAILURE() << "accepted";
            } catch (const EDatabaseError &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("DtsPTemporal"))) << e.what();
            }
        }
    }
    EXPECT_EQ(CheckReadingStatement(QStringLiteral("SELECT 1 ; -- fin\r\n"), QStringLiteral("P")), QStringLiteral("SELECT 1 "));
}
