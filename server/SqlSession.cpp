#include "SqlSession.h"

#include "SqlTypes.h"
#include "rtl/Exceptions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <atomic>

namespace {

QString reasonOf(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.endsWith(u"()"))
        text = text.chopped(2).trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

// The driver's words about a failed sign-on, with every trace of the
// password replaced.
QString withoutSecret(QString text, const QString &secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("********"));
    return text;
}

// "host", "host:port", "[v6-address]:port" or empty (the driver's default).
void splitServer(const QString &server, QString &host, int &port)
{
    host = server.trimmed();
    port = -1;
    QString portText;
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            throw EConnectionError(QStringLiteral("Invalid database server \"%1\": expected host[:port]").arg(server));
        const QString rest = host.mid(close + 1);
        if (rest.startsWith(u':'))
            portText = rest.mid(1);
        else if (!rest.isEmpty())
            throw EConnectionError(QStringLiteral("Invalid database server \"%1\": expected host[:port]").arg(server));
        host = host.mid(1, close - 1);
    } else if (host.count(u':') == 1) {
        const qsizetype colon = host.indexOf(u':');
        portText = host.mid(colon + 1);
        host = host.left(colon);
    }
    if (!portText.isNull()) {
        bool ok = false;
        port = portText.toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            throw EConnectionError(QStringLiteral("Invalid port in database server \"%1\"").arg(server));
    }
}

// A value as it is bound. A date and time goes as the local wall-clock time
// in text, which both engines store unchanged in a timestamp column and read
// back as local time (Qt would send PostgreSQL the UTC time, and read the
// column back as local time).
QVariant bindable(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QDateTime || value.isNull())
        return value;
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return QLocale::c().toString(dt.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        return *static_cast<sqlite3_stmt *const *>(handle.constData());
    return nullptr;
}

} // namespace

SqlEngine SqlEngineOf(const SignOn &signOn)
{
    const QString protocol = signOn.protocol.trimmed();
    if (protocol.isEmpty() || protocol.compare(u"SQLITE", Qt::CaseInsensitive) == 0)
        return SqlEngine::SQLite;
    if (protocol.compare(u"POSTGRESQL", Qt::CaseInsensitive) == 0)
        return SqlEngine::PostgreSQL;
    throw EConnectionError(QStringLiteral("Unknown database protocol \"%1\": expected SQLITE or POSTGRESQL").arg(protocol));
}

SqlSession::SqlSession(const SignOn &signOn, Open mode)
    : engine_(SqlEngineOf(signOn)), databaseName_(signOn.alias.trimmed())
{
    static std::atomic<int> serial{0};
    connectionName_ = QStringLiteral("ZGnOsgar-%1").arg(++serial);
    if (databaseName_.isEmpty())
        throw EConnectionError(QStringLiteral("No database given in the sign-on"));

    const QString driver = engine_ == SqlEngine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EConnectionError(QStringLiteral("The Qt SQL driver %1 is not installed").arg(driver));

    if (engine_ == SqlEngine::SQLite && mode == Open::Existing && !QFileInfo(databaseName_).isFile())
        throw EConnectionError(QStringLiteral("Cannot open the database %1: the file does not exist").arg(databaseName_));

    QString host;
    int port = -1;
    if (engine_ == SqlEngine::PostgreSQL)
        splitServer(signOn.server, host, port);

    db_ = QSqlDatabase::addDatabase(driver, connectionName_);
    db_.setDatabaseName(databaseName_);
    if (engine_ == SqlEngine::SQLite) {
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db_.setHostName(host);
        if (port > 0)
            db_.setPort(port);
        db_.setUserName(signOn.user);
        db_.setPassword(signOn.password);
        db_.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }

    QString failure;
    if (!db_.open()) {
        failure = withoutSecret(reasonOf(db_.lastError()), signOn.password);
    } else if (engine_ == SqlEngine::SQLite) {
        // Opening a SQLite file reads nothing; the first statement finds out
        // whether it is a database at all.
        QSqlQuery probe(db_);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            failure = reasonOf(probe.lastError());
    }
    db_.setPassword(QString());
    if (!failure.isNull()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        if (engine_ == SqlEngine::SQLite)
            throw EConnectionError(QStringLiteral("Cannot open the database %1: %2").arg(databaseName_, failure));
        throw EConnectionError(QStringLiteral("Cannot connect to the PostgreSQL database %1 on %2 as %3: %4")
                                   .arg(databaseName_, host.isEmpty() ? QStringLiteral("the local server") : signOn.server.trimmed(),
                                        signOn.user, failure));
    }
}

SqlSession::~SqlSession()
{
    if (inTransaction_)
        Rollback();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void SqlSession::fail(const QString &what, const QSqlError &error) const
{
    const QString message = what.isEmpty() ? reasonOf(error) : QStringLiteral("%1: %2").arg(what, reasonOf(error));
    // The driver closes a connection that its server dropped.
    if (!db_.isOpen())
        throw EConnectionError(QStringLiteral("The connection to the database %1 was lost: %2").arg(databaseName_, message));
    if (error.type() == QSqlError::ConnectionError)
        throw EConnectionError(message);
    throw EDatabaseError(message);
}

void SqlSession::checkOpen() const
{
    if (!db_.isOpen())
        throw EConnectionError(
            QStringLiteral("The connection to the database %1 was lost; sign on again").arg(databaseName_));
}

void SqlSession::exec(const QString &statement)
{
    checkOpen();
    QSqlQuery query(db_);
    if (!query.exec(statement))
        fail(QString(), query.lastError());
}

void SqlSession::Begin()
{
    if (inTransaction_)
        throw EDatabaseError(QStringLiteral("A transaction is already open"));
    exec(engine_ == SqlEngine::PostgreSQL ? QStringLiteral("BEGIN READ WRITE") : QStringLiteral("BEGIN"));
    inTransaction_ = true;
}

void SqlSession::Commit()
{
    if (!inTransaction_)
        return;
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const QSqlError error = query.lastError();
        Rollback();
        fail(QStringLiteral("The change was not committed"), error);
    }
    inTransaction_ = false;
}

void SqlSession::Rollback()
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    if (!db_.isOpen())
        return;
    QSqlQuery query(db_);
    query.exec(QStringLiteral("ROLLBACK"));
}

int SqlSession::Execute(const QString &sql, const QVariantList &values)
{
    checkOpen();
    QSqlQuery query(db_);
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        if (!query.prepare(sql))
            fail(QString(), query.lastError());
        for (const QVariant &v : values)
            query.addBindValue(bindable(v));
        ok = query.exec();
    }
    if (!ok)
        fail(QString(), query.lastError());
    return query.numRowsAffected();
}

DataPacket SqlSession::Select(const QString &sql, const QVariantList &values)
{
    // On PostgreSQL a reading statement gets a read-only transaction of its
    // own, rolled back afterwards, so that nothing it might call can change
    // the database or the session.
    const bool ownTransaction = engine_ == SqlEngine::PostgreSQL && !inTransaction_;
    if (ownTransaction)
        exec(QStringLiteral("BEGIN READ ONLY"));
    struct EndReadOnly {
        SqlSession *session;
        ~EndReadOnly()
        {
            if (session && session->db_.isOpen()) {
                QSqlQuery query(session->db_);
                query.exec(QStringLiteral("ROLLBACK"));
            }
        }
    } endReadOnly{ownTransaction ? this : nullptr};

    checkOpen();
    DataPacket packet;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(QString(), query.lastError());
    sqlite3_stmt *statement = nullptr;
    if (engine_ == SqlEngine::SQLite) {
        statement = sqliteStatement(query);
        if (!statement)
            throw EDatabaseError(QStringLiteral("The SQLite statement cannot be inspected"));
        if (!sqlite3_stmt_readonly(statement))
            throw EDatabaseError(QStringLiteral("Only a statement that reads is accepted here"));
    }
    for (const QVariant &v : values)
        query.addBindValue(bindable(v));
    if (!query.exec())
        fail(QString(), query.lastError());

    const QSqlRecord record = query.record();
    const int columnCount = record.count();
    packet.columns.resize(columnCount);
    packet.values.resize(columnCount);
    for (int i = 0; i < columnCount; ++i) {
        const QSqlField field = record.field(i);
        if (engine_ == SqlEngine::SQLite) {
            const char *declared = sqlite3_column_decltype(statement, i);
            packet.columns[i] = ColumnFromDeclaredType(field.name(), declared ? QString::fromUtf8(declared) : QString());
        } else {
            packet.columns[i] = ColumnFromPgType(field.name(), field.typeID(), field.length());
        }
    }

    while (query.next()) {
        for (int i = 0; i < columnCount; ++i) {
            const QVariant v = query.value(i);
            packet.values[i].append(v.isNull() ? QVariant() : v);
        }
        ++packet.rowCount;
    }
    if (query.lastError().isValid())
        fail(QString(), query.lastError());
    query.finish();

    for (int i = 0; i < columnCount; ++i)
        SettleColumn(packet.columns[i], packet.values[i]);
    return packet;
}

SqlTransaction::~SqlTransaction()
{
    if (!done_)
        session_.Rollback();
}

void SqlTransaction::Commit()
{
    done_ = true;
    session_.Commit();
}
