/*
 * Runs the shared server suite on SQLite and adds tests for that engine: sign-ons to things that
 * are no database, the turning of named markers into positions, and the answers of a session. For
 * the answers, the same statement is run twice, once through SqlSession and once through Qt's own
 * driver in driverAnswer, and the two results are compared value by value. The driver's side is
 * settled with the column rules the test applies itself, so a difference points at how the session
 * reads or binds.
 */
#include "EngineTests.h"

#include "SqlTypes.h"
#include "ZGnOsgarIdentity.h"
#include "rtl/Exceptions.h"
#include "server/SqlSession.h"
#include "server/SqlText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>

ZEMBAL_INSTANTIATE_SERVER_TESTS(Engine::SQLite);

namespace {

SignOn sqliteSignOn(const QString &file)
{
    // The protocol selects the engine and the alias carries the path of the file; server and user
    // stay unset.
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

}  // namespace

namespace {

// One row of the sign-on table. The test calls make on the path, tries to sign on, and then calls
// leftAlone on the same path. Both are plain function pointers, so the lambdas given for them
// cannot capture anything. The name becomes part of the test's name, so it must be unique in the
// table and hold letters and digits.
struct NoDatabaseCase {
    const char *name;
    const char *file;                   // in a folder of the test's own
    void (*make)(const QString &path);  // what the test leaves there
    const char *what;                   // what the message says it is
    bool (*leftAlone)(const QString &path);
};

class SqliteNoDatabase : public ::testing::TestWithParam<NoDatabaseCase> {};

}  // namespace

// A missing file, an empty file and a folder: each named for what it is,
// with the way to create the database, and left as it was.
TEST_P(SqliteNoDatabase, WhatIsNoDatabaseFileIsSaidAndLeftAlone)
{
    const NoDatabaseCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.file));
    c.make(path);
    try {
        activate(sqliteSignOn(path));
        ADD_FAILURE() << "it was opened";
    } catch (const EConnectionError &e) {
        // The message must give the path, the reason for this row and the name of the tool that
        // creates a database.
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
        EXPECT_TRUE(e.Message().contains(QLatin1String(c.what))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("zgnosgar-db"))) << e.what();
    }
    // SQLite by default creates a missing file when it opens it, so a sign-on that merely tried
    // the path could leave a new file behind. This check runs after the failed sign-on to catch
    // that.
    EXPECT_TRUE(c.leftAlone(path));
}

// The missing row leaves nothing at the path. The empty row opens the file for writing and lets it
// close at once, which leaves zero bytes.
INSTANTIATE_TEST_SUITE_P(
    SqliteSignOn, SqliteNoDatabase,
    ::testing::Values(NoDatabaseCase{"Missing", "no-existe.db", [](const QString &) {}, "the file does not exist",
                                     [](const QString &path) { return !QFileInfo::exists(path); }},
                      NoDatabaseCase{"Empty", "vacia.db",
                                     [](const QString &path) { QFile(path).open(QIODevice::WriteOnly); },
                                     "the file is empty, not a database",
                                     [](const QString &path) { return QFileInfo(path).size() == 0; }},
                      NoDatabaseCase{"Folder", "carpeta", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
                                     "it is a folder, not a database file",
                                     [](const QString &path) { return QFileInfo(path).isDir(); }}),
    [](const ::testing::TestParamInfo<NoDatabaseCase> &info) { return std::string(info.param.name); });

TEST(SqliteSignOn, AFileThatIsNoDatabaseIsAnError)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texto.db"));
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The line is 63 bytes long, so twenty of them make 1260, well past the 100 bytes of a SQLite
    // header. SQLite looks at the header when it first reads and not when it opens, so the sign-on
    // has to read something to notice.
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
    // An alias of nothing but spaces counts as no database and must not be taken for a file name.
    EXPECT_THROW(activate(sqliteSignOn(QStringLiteral("  "))), EConnectionError);
}

TEST(SqliteSignOn, EachServerHasAConnectionOfItsOwn)
{
    TestDatabase db(Engine::SQLite, false);
    auto first = db.Server();
    auto second = db.Server();
    // Releasing the first server must not close the connection of the second, as it would if both
    // used one connection name in Qt.
    first.reset();
    FetchRequest request;
    request.provider = QStringLiteral("DtsPTemporal");
    request.commandText =
        Lines({u" SELECT MAX(rmt_osgar) AS MAXIMO ", u" FROM gn_osgar ", u" WHERE cod_empr =:PCODEMPR5 "});
    request.params = {Param(u"PCODEMPR5", ftSmallint, 1)};
    // MAX without GROUP BY answers one row even when no rows match, with a null in it, so one row
    // is right although the database has no demo data.
    EXPECT_EQ(second->GetRecords(request).rowCount, 1);
}

TEST(CommandText, MarkersBecomePositionsBoundByName)
{
    // The cast a::int and the markers inside single or double quotes must stay as they are. Names
    // match without regard to case, so :x and :X both take X, and its value is listed twice, once
    // for each position. The text " 5" declared as a small integer is bound as the number 5.
    const BoundStatement b = BindParams(
        QStringLiteral("SELECT a::int FROM t WHERE b = :x AND c = ':y' AND d = \":z\" AND e = :X AND f = :n"),
        {Param(u"X", ftString, QStringLiteral("uno")), Param(u"N", ftSmallint, QStringLiteral(" 5"))});
    EXPECT_EQ(b.sql,
              QStringLiteral("SELECT a::int FROM t WHERE b = ? AND c = ':y' AND d = \":z\" AND e = ? AND f = ?"));
    EXPECT_EQ(b.values, (QVariantList{QStringLiteral("uno"), QStringLiteral("uno"), 5}));

    // A null parameter still takes its position in the list, so the values after it do not shift.
    const BoundStatement nulls = BindParams(QStringLiteral("SELECT :a, :b"),
                                            {Param(u"a", ftInteger, QVariant()), Param(u"b", ftDateTime, QVariant())});
    ASSERT_EQ(nulls.values.size(), 2);
    EXPECT_TRUE(nulls.values[0].isNull());
    EXPECT_TRUE(nulls.values[1].isNull());
}

namespace {

// A table holding every kind of value, also where its column's type does
// not expect it: SQLite keeps what it cannot convert.
void fillKinds(SqlSession &session)
{
    session.Execute(QStringLiteral("CREATE TABLE kinds (s smallint, i integer, b bigint, f real, c char(3), "
                                   "v varchar(5), t text, d timestamp, x blob, k boolean, n numeric)"));
    // Eleven markers for the eleven columns; each row below must have as many values, in the order
    // of the columns.
    const QString insert = QStringLiteral("INSERT INTO kinds VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant null;
    // The first row fits its columns and the second is all nulls. The third goes past the sizes
    // the names suggest: 40000 does not fit 16 bits, nor 5000000000 32. The next two mix the
    // kinds: SQLite stores the text 12 in the integer column as a number but keeps abc in the
    // smallint column as text.
    const QVector<QVariantList> rows = {
        {1, 2, qlonglong(3), 1.5, QStringLiteral("ab"), QStringLiteral("xyz"), QStringLiteral("largo"),
         QStringLiteral("2024-06-01 09:00:00.000"), QByteArray("AB"), 1, 7},
        {null, null, null, null, null, null, null, null, null, null, null},
        {40000, qlonglong(5000000000), qlonglong(1) << 40, 2, QStringLiteral(""), QStringLiteral(""),
         QStringLiteral(""), QStringLiteral("2024-06-01T09:00:00"), QByteArray(""), 0, 2.5},
        {QStringLiteral("abc"), QStringLiteral("12"), 1.5, QStringLiteral("x"), 5, QByteArray("AB"), 2.25,
         QStringLiteral("nope"), QStringLiteral("texto"), QStringLiteral("true"), QStringLiteral("n")},
        {-7, 2.5, QStringLiteral("9"), QByteArray("1"), 1.5, 6, qlonglong(1) << 40, 20240601, 3, QStringLiteral("0"),
         QByteArray("")},
        // The same values again, twice: repeated texts and dates.
        {1, 2, qlonglong(3), 1.5, QStringLiteral("ab"), QStringLiteral("xyz"), QStringLiteral("largo"),
         QStringLiteral("2024-06-01 09:00:00.000"), QByteArray("AB"), 1, 7},
        {1, 2, qlonglong(3), 1.5, QStringLiteral("ab"), QStringLiteral("xyz"), QStringLiteral("largo"),
         QStringLiteral("2024-06-01 09:00:00.000"), QByteArray("AB"), 1, 7},
        {2, 3, qlonglong(4), 2.5, QStringLiteral("ab"), QStringLiteral("xyz"), QStringLiteral("largo"),
         QStringLiteral("nope"), QByteArray("AB"), 0, 8},
        {2, 3, qlonglong(4), 2.5, QStringLiteral("ab"), QStringLiteral("xyz"), QStringLiteral("largo"),
         QStringLiteral("nope"), QByteArray("AB"), 0, 8},
    };
    for (const QVariantList &row : rows)
        session.Execute(insert, row);
}

// The answer as Qt's driver reads the statement, each column settled to the
// type its declaration gives (empty for an expression).
struct DriverAnswer {
    // Like the packet of a session, the values are held by column and then by row, so both can be
    // walked with the same indexes.
    QVector<ColumnData> columns;
    QVector<QVariantList> values;
    int rowCount = 0;
};

DriverAnswer driverAnswer(const QString &file, const QString &sql, const QVariantList &values,
                          const QStringList &declared)
{
    DriverAnswer packet;
    // The connection name is fixed, so a call has to remove its connection before the next one
    // starts.
    const QString name = QStringLiteral("driver-answer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        query.setForwardOnly(true);
        EXPECT_TRUE(query.prepare(sql));
        for (const QVariant &v : values)
            query.addBindValue(v);
        EXPECT_TRUE(query.exec());
        const QSqlRecord record = query.record();
        packet.columns.resize(record.count());
        packet.values.resize(record.count());
        while (query.next()) {
            for (int i = 0; i < record.count(); ++i) {
                const QVariant v = query.value(i);
                // The driver may give a null that still carries a type; it is replaced by an
                // invalid QVariant, the form the test expects from the session.
                packet.values[i].append(v.isNull() ? QVariant() : v);
            }
            ++packet.rowCount;
        }
        for (int i = 0; i < record.count(); ++i) {
            // A position past the end of declared gives an empty text, so passing an empty list
            // treats each column as an expression.
            packet.columns[i] = ColumnFromDeclaredType(record.fieldName(i), declared.value(i));
            // Settling comes after the reading loop because it is given the whole column at once.
            SettleColumn(packet.columns[i], packet.values[i]);
        }
    }
    // The connection is removed after the block, when neither db nor query is alive to hold it
    // open.
    QSqlDatabase::removeDatabase(name);
    return packet;
}

}  // namespace

TEST(SqliteAnswer, EachValueIsWhatTheDriverReadsSettledToItsColumn)
{
    TestDatabase db(Engine::SQLite, false);
    SqlSession session(db.signOn(), SqlSession::Open::Existing);
    fillKinds(session);

    // Besides the plain columns this asks for expressions, a constant, a bare NULL, a column under
    // a name with a dot in it, and the same blob a second time under another name.
    const QString sql = QStringLiteral(
        "SELECT s, i, b, f, c, v, t, d, x, k, n, s + 1 AS suma, 'lit' AS lit, NULL AS nada, v || '' AS texto, "
        "\"t\" AS \"con.punto\", f * 2 AS doble, x AS bytes FROM kinds WHERE rowid > ? ORDER BY rowid");
    // One entry for each of the 18 columns, in the order of the SELECT. A column that is only
    // renamed keeps its declared type, so con.punto is text and bytes is blob, while suma, lit,
    // nada, texto and doble are expressions and stay empty. A column added to the statement needs
    // its entry here at the same position.
    const QStringList declared = {
        QStringLiteral("smallint"),
        QStringLiteral("integer"),
        QStringLiteral("bigint"),
        QStringLiteral("real"),
        QStringLiteral("char(3)"),
        QStringLiteral("varchar(5)"),
        QStringLiteral("text"),
        QStringLiteral("timestamp"),
        QStringLiteral("blob"),
        QStringLiteral("boolean"),
        QStringLiteral("numeric"),
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("text"),
        QString(),
        QStringLiteral("blob"),
    };
    // The rowids start at 1, so the bound 0 selects all nine rows and still exercises a parameter.
    const DataPacket got = session.Select(sql, {0});
    const DriverAnswer want = driverAnswer(db.signOn().alias, sql, {0}, declared);

    ASSERT_EQ(got.rowCount, 9);
    ASSERT_EQ(got.rowCount, want.rowCount);
    ASSERT_EQ(got.columns.size(), want.columns.size());
    ASSERT_EQ(qsizetype(got.values.size()), want.values.size());
    for (int c = 0; c < want.columns.size(); ++c) {
        const std::string name = want.columns[c].name.toStdString();
        EXPECT_EQ(got.columns[c].name, want.columns[c].name);
        EXPECT_EQ(got.columns[c].type, want.columns[c].type) << name;
        EXPECT_EQ(got.columns[c].size, want.columns[c].size) << name;
        // A short column would otherwise go unnoticed as missing values when its rows are read
        // below.
        ASSERT_EQ(got.values[c].size(), got.rowCount) << name;
        for (int r = 0; r < want.rowCount; ++r) {
            const QVariant g = got.values[c].value(r);
            const QVariant &w = want.values[c][r];
            SCOPED_TRACE(name + " row " + std::to_string(r) + ": " + w.toString().toStdString());
            EXPECT_EQ(g.isValid(), w.isValid());
            EXPECT_EQ(g.isNull(), w.isNull());
            EXPECT_EQ(g.typeId(), w.typeId());
            EXPECT_EQ(g, w);
            if (g.typeId() == QMetaType::QString) {
                // QString treats a null and an empty text as equal, so the comparison above would
                // let one pass for the other; this tells them apart.
                EXPECT_EQ(g.toString().isNull(), w.toString().isNull());
            }
        }
    }
}

// A date and time is bound as its local wall-clock text, as the session
// does on both engines; every other value as the driver binds it.
TEST(SqliteAnswer, BoundValuesReachTheEngineAsTheDriverBindsThem)
{
    TestDatabase db(Engine::SQLite, false);
    SqlSession session(db.signOn(), SqlSession::Open::Existing);
    // The list holds near neighbours on purpose: an empty text beside a null one, null bytes
    // beside filled ones, and an invalid QVariant beside a null that has a type.
    const QVariantList values = {
        true,
        3,
        uint(4),
        qlonglong(1) << 40,
        1.5,
        QStringLiteral(""),
        QString(),
        QByteArray(),
        QByteArray("AB"),
        QVariant(),
        QDate(2024, 6, 1),
        QTime(9, 30, 1, 2),
        QVariant(QMetaType::fromType<int>()),
    };
    // Builds a statement that binds each value once in the inner SELECT, as v0, v1 and so on, and
    // describes it in the outer one by its storage class and its literal. The number 3 comes back
    // as integer:3 and the bytes AB as blob:X'4142'. The engine itself thus tells what it
    // received, and settling the columns cannot hide a difference.
    QString sql = QStringLiteral("SELECT ");
    for (qsizetype i = 0; i < values.size(); ++i)
        sql += QStringLiteral("%1typeof(v%2) || ':' || quote(v%2)").arg(i ? QStringLiteral(", ") : QString()).arg(i);
    sql += QStringLiteral(" FROM (SELECT ");
    for (qsizetype i = 0; i < values.size(); ++i)
        sql += QStringLiteral("%1? AS v%2").arg(i ? QStringLiteral(", ") : QString()).arg(i);
    sql += u')';

    const DataPacket got = session.Select(sql, values);
    // No declared types are passed, as the outer columns are all expressions.
    const DriverAnswer want = driverAnswer(db.signOn().alias, sql, values, {});
    ASSERT_EQ(got.rowCount, 1);
    ASSERT_EQ(qsizetype(got.values.size()), want.values.size());
    for (int c = 0; c < want.values.size(); ++c)
        EXPECT_EQ(got.values[c].value(0).toString(), want.values[c][0].toString()) << values[c].typeName();
}

// A text is prepared once and kept; after a change of the schema the same
// text answers the columns the tables have now, and each run its own values.
TEST(SqliteAnswer, AKeptStatementAnswersTheSchemaAsItIsNow)
{
    TestDatabase db(Engine::SQLite, false);
    SqlSession session(db.signOn(), SqlSession::Open::Existing);
    session.Execute(QStringLiteral("CREATE TABLE t (a integer)"));
    session.Execute(QStringLiteral("INSERT INTO t VALUES (1), (2)"));
    const QString sql = QStringLiteral("SELECT * FROM t WHERE a >= ?");
    // The same text runs with two different values: 2 matches one row and 1 matches both, so a
    // value left over from the run before would show in the counts.
    EXPECT_EQ(session.Select(sql, {2}).rowCount, 1);
    EXPECT_EQ(session.Select(sql, {1}).rowCount, 2);

    session.Execute(QStringLiteral("ALTER TABLE t ADD COLUMN b varchar(5)"));
    session.Execute(QStringLiteral("UPDATE t SET b = 'x' || a"));
    // The star was expanded when the text was first prepared, so a kept statement has to be
    // prepared again to show column b. The row with a = 2 holds x2 there.
    const DataPacket after = session.Select(sql, {2});
    ASSERT_EQ(after.columns.size(), 2);
    EXPECT_EQ(after.columns[1].name, QStringLiteral("b"));
    EXPECT_EQ(after.columns[1].type, ftString);
    EXPECT_EQ(after.values[1].value(0), QVariant(QStringLiteral("x2")));

    // SQLite refuses to drop a table while a statement of the same connection is still reading it,
    // so this also needs the kept statement to be reset after its run.
    session.Execute(QStringLiteral("DROP TABLE t"));
    session.Execute(QStringLiteral("CREATE TABLE t (a bigint, b timestamp)"));
    session.Execute(QStringLiteral("INSERT INTO t VALUES (5, '2024-06-01 09:00:00')"));
    const DataPacket again = session.Select(sql, {2});
    ASSERT_EQ(again.columns.size(), 2);
    // The columns keep their names but not their types, so column types remembered from the
    // earlier table would fail here.
    EXPECT_EQ(again.columns[0].type, ftLargeint);
    EXPECT_EQ(again.columns[1].type, ftDateTime);
    EXPECT_EQ(again.values[1].value(0), QVariant(QDateTime(QDate(2024, 6, 1), QTime(9, 0))));
}

TEST(SqliteAnswer, AFailingStatementGivesTheEnginesReasonAndTheSessionGoesOn)
{
    // The recorder outlives the inner block, so it also hears what is logged while the session and
    // the database are closed.
    LogRecorder log;
    {
        TestDatabase db(Engine::SQLite);
        SqlSession session(db.signOn(), SqlSession::Open::Existing);
        // Gives the message alone, so the checks below compare the engine's exact words; a
        // statement that answers fails the test and yields an empty text.
        const auto reason = [&](const QString &sql, const QVariantList &values) {
            try {
                session.Select(sql, values);
            } catch (const EDatabaseError &e) {
                return e.Message();
            }
            ADD_FAILURE() << sql.toStdString() << " answered";
            return QString();
        };
        EXPECT_EQ(reason(QStringLiteral("SELECT nope FROM gn_osgar"), {}), QStringLiteral("no such column: nope"));
        // Two markers get one value.
        EXPECT_EQ(reason(QStringLiteral("SELECT ? + ?"), {1}), QStringLiteral("Parameter count mismatch"));
        // One text may hold one statement only. The expected words are SQLite's own for a result
        // without an error, since the first statement by itself is fine.
        EXPECT_EQ(reason(QStringLiteral("SELECT 1; SELECT 2"), {}), QStringLiteral("not an error"));
        // A failure while the rows are read, after some were.
        EXPECT_EQ(
            reason(QStringLiteral("SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775807 - 1)"), {}),
            QStringLiteral("integer overflow"));
        EXPECT_THROW(session.Select(QStringLiteral("SELECT abs(-9223372036854775807 - 1)")), EConnectionError);
        // The same session still answers after the failures above, with the three companies of the
        // demo data.
        EXPECT_EQ(session.Select(QStringLiteral("SELECT count(*) FROM gn_empre")).values[0].value(0).toInt(), 3);
        // An open reading statement would keep the change below waiting.
        EXPECT_EQ(session.Execute(QStringLiteral("UPDATE gn_empre SET emp_defa = emp_defa")), 3);
    }
    // Checked after the block has closed the session, because a statement left unfinished would be
    // reported at that moment.
    EXPECT_FALSE(log.contains(QStringLiteral("close"))) << log.messages().join(u'\n').toStdString();
}
