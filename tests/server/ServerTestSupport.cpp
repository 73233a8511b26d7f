/*
 * Gives the server tests their databases, sign-ons and ways to compare answers. A TestDatabase
 * builds a sign-on for its engine, creates the database from it and hands the same sign-on to each
 * server or session it opens, so those are separate connections to one database. Log messages go
 * through a handler into a list shared by the whole process, which LogRecorder empties, fills and
 * reads.
 */
#include "ServerTestSupport.h"

#include "PgTestEnv.h"
#include "ZGnOsgarIdentity.h"
#include "server/SqlSession.h"
#include "server/ZGnOsgar.h"
#include "server/ZGnOsgarDb.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <unistd.h>

std::string EngineName(Engine engine)
{
    return engine == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

SignOn PgSignOn()
{
    const std::optional<PgTestServer> pg = PgTestServerFromEnv();
    if (!pg)
        throw std::runtime_error("no PostgreSQL server: the fixture postgres gave no connection details");
    SignOn s;
    s.protocol = QStringLiteral("POSTGRESQL");
    s.alias = pg->database;
    s.server = pg->server();
    s.user = pg->user;
    s.password = pg->password;
    return s;
}

TestDatabase::TestDatabase(Engine engine, bool demo) : engine_(engine)
{
    if (engine == Engine::SQLite) {
        signOn_.protocol = QStringLiteral("SQLITE");
        signOn_.alias = dir_.filePath(QStringLiteral("zgnosgar.db"));
    } else {
        static std::atomic<int> serial{0};
        signOn_ = PgSignOn();
        // The process id keeps test executables running side by side apart, the counter the
        // databases within one: the second in process 4711 is zgt_4711_2.
        signOn_.alias = QStringLiteral("zgt_%1_%2").arg(getpid()).arg(++serial);
    }
    CreateDatabase(signOn_, demo);
}

TestDatabase::~TestDatabase()
{
    // A SQLite file needs nothing here, as it goes with dir_ when the members are destroyed.
    if (engine_ == Engine::PostgreSQL)
        DropPgDatabase(signOn_);
}

std::unique_ptr<IAppServer> TestDatabase::Server() const
{
    return ServerRegistry::Activate(QString::fromUtf16(ZGNOSGAR_SERVER_NAME), signOn_);
}

int TestDatabase::Count(const QString &table) const
{
    const DataPacket answer = Select(QStringLiteral("SELECT count(*) AS N FROM %1").arg(table));
    // The values are held by column first and then by row, so this is column 0, row 0.
    return answer.values.at(0).value(0).toInt();
}

DataPacket TestDatabase::Select(const QString &sql, const QVariantList &values) const
{
    SqlSession session(signOn_, SqlSession::Open::Existing);
    return session.Select(sql, values);
}

void DropPgDatabase(const SignOn &signOn)
{
    const QString name = QStringLiteral("zgt-drop-%1").arg(signOn.alias);
    {
        // The inner block ends the life of db and q before removeDatabase is called; Qt warns
        // about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const qsizetype colon = signOn.server.lastIndexOf(u':');
        db.setHostName(signOn.server.left(colon));
        db.setPort(signOn.server.mid(colon + 1).toInt());
        // PostgreSQL cannot drop the database a connection is in, so this one goes to the
        // maintenance database.
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(signOn.user);
        db.setPassword(signOn.password);
        if (db.open()) {
            QSqlQuery q(db);
            // FORCE ends the connections still open to the database, which would otherwise make
            // the drop fail.
            if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(signOn.alias)))
                ADD_FAILURE() << "dropping " << signOn.alias.toStdString() << ": "
                              << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString Lines(std::initializer_list<const char16_t *> lines)
{
    QString text;
    for (const char16_t *line : lines)
        text += QString::fromUtf16(line) + QStringLiteral("\r\n");
    return text;
}

ParamData Param(const char16_t *name, TFieldType type, const QVariant &value)
{
    return ParamData{QString::fromUtf16(name), type, value};
}

namespace {
std::mutex logMutex;
QStringList logged;
QtMessageHandler previousHandler = nullptr;

void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The lock is let go before the previous handler runs, so that handler may log in turn
        // without blocking on this mutex, which is not recursive.
        std::lock_guard lock(logMutex);
        logged << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
}

LogRecorder::LogRecorder()
{
    // The list and the previous handler are shared, so one recorder may live at a time. A second
    // would empty the first one's list and take record itself as the previous handler, which would
    // then call itself without end.
    std::lock_guard lock(logMutex);
    logged.clear();
    previousHandler = qInstallMessageHandler(record);
}

LogRecorder::~LogRecorder()
{
    qInstallMessageHandler(previousHandler);
}

QStringList LogRecorder::messages() const
{
    std::lock_guard lock(logMutex);
    return logged;
}

bool LogRecorder::contains(const QString &text) const
{
    for (const QString &m : messages())
        if (m.contains(text))
            return true;
    return false;
}

QStringList SortedRows(const DataPacket &answer, CellText text)
{
    QStringList result;
    for (int r = 0; r < answer.rowCount; ++r) {
        QStringList cells;
        for (int c = 0; c < answer.columns.size(); ++c) {
            const QVariant &v = answer.values[c].value(r);
            // Null is tested first, since a typed null would otherwise turn into an empty text.
            // Bytes and dates get no type name even with WithTypes: the bytes AB give 4142 either
            // way.
            if (v.isNull())
                cells << QStringLiteral("<null>");
            else if (v.metaType().id() == QMetaType::QByteArray)
                cells << QString::fromLatin1(v.toByteArray().toHex());
            else if (v.metaType().id() == QMetaType::QDateTime)
                cells << v.toDateTime().toString(Qt::ISODateWithMs);
            else if (text == CellText::WithTypes)
                cells << QStringLiteral("%1:%2").arg(QString::fromLatin1(v.metaType().name()), v.toString());
            else
                cells << v.toString();
        }
        result << cells.join(u'|');
    }
    result.sort();
    return result;
}
