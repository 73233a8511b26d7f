#include "server/SqlSession.h"

#include "SqlEngine.h"
#include "rtl/Exceptions.h"
#include "server/SqlValues.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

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

// The database file that a session opens without creating it: there, a file,
// and not empty.
void checkDatabaseFile(const QString &name)
{
    const QFileInfo file(name);
    const QString create = QStringLiteral("create the database with zgnosgar-db (see zgnosgar-db --help)");
    if (file.isDir())
        throw EConnectionError(
            QStringLiteral("Cannot open the database %1: it is a folder, not a database file; name the database "
                           "file, or %2")
                .arg(name, create));
    if (!file.exists())
        throw EConnectionError(
            QStringLiteral("Cannot open the database %1: the file does not exist; %2").arg(name, create));
    if (file.size() == 0)
        throw EConnectionError(
            QStringLiteral("Cannot open the database %1: the file is empty, not a database; remove it, or %2")
                .arg(name, create));
}

}  // namespace

SqlEngine SqlEngineOf(const SignOn &signOn)
{
    const QString protocol = signOn.protocol.trimmed();
    if (protocol.isEmpty())
        return SqlEngine::SQLite;
    for (const SqlEngine engine : {SqlEngine::SQLite, SqlEngine::PostgreSQL})
        if (protocol.compare(SqlEngineTraitsOf(engine).protocol, Qt::CaseInsensitive) == 0)
            return engine;
    throw EConnectionError(
        QStringLiteral("Unknown database protocol \"%1\": expected SQLITE or POSTGRESQL").arg(protocol));
}

SqlSession::SqlSession(const SignOn &signOn, Open mode, const SqlLimits &limits)
    : traits_(&SqlEngineTraitsOf(SqlEngineOf(signOn))), databaseName_(signOn.alias.trimmed()), limits_(limits)
{
    static std::atomic<int> serial{0};
    connectionName_ = QStringLiteral("ZGnOsgar-%1").arg(++serial);
    if (databaseName_.isEmpty())
        throw EConnectionError(QStringLiteral("No database given in the sign-on"));

    const QString driver = traits_->driver.toString();
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EConnectionError(QStringLiteral("The Qt SQL driver %1 is not installed").arg(driver));

    if (traits_->databaseIsFile && mode == Open::Existing)
        checkDatabaseFile(databaseName_);

    QString host;
    int port = -1;
    if (!traits_->databaseIsFile)
        splitServer(signOn.server, host, port);

    db_ = QSqlDatabase::addDatabase(driver, connectionName_);
    db_.setDatabaseName(databaseName_);
    db_.setConnectOptions(traits_->connectOptions.toString());
    if (!traits_->databaseIsFile) {
        db_.setHostName(host);
        if (port > 0)
            db_.setPort(port);
        db_.setUserName(signOn.user);
        db_.setPassword(signOn.password);
    }

    QString failure;
    if (!db_.open())
        failure = withoutSecret(SqlErrorReason(db_.lastError()), signOn.password);
    else
        engine_ = traits_->connect(db_, limits_, failure);
    db_.setPassword(QString());
    if (!engine_) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        if (traits_->databaseIsFile)
            throw EConnectionError(QStringLiteral("Cannot open the database %1: %2").arg(databaseName_, failure));
        throw EConnectionError(QStringLiteral("Cannot connect to the %1 database %2 on %3 as %4: %5")
                                   .arg(traits_->name.toString(), databaseName_,
                                        host.isEmpty() ? QStringLiteral("the local server") : signOn.server.trimmed(),
                                        signOn.user, failure));
    }
}

SqlSession::~SqlSession()
{
    if (inTransaction_)
        Rollback();
    engine_.reset();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

SqlEngine SqlSession::Engine() const
{
    return traits_->engine;
}

void SqlSession::fail(const QString &what, const QSqlError &error) const
{
    const QString reason = SqlErrorReason(error);
    failed({what.isEmpty() ? reason : QStringLiteral("%1: %2").arg(what, reason),
            error.type() == QSqlError::ConnectionError});
}

void SqlSession::failed(const SqlFailure &failure) const
{
    // The driver closes a connection that its server dropped.
    if (failure.connectionLost || lost())
        throw EConnectionError(
            QStringLiteral("The connection to the database %1 was lost: %2").arg(databaseName_, failure.message));
    if (failure.connectionError)
        throw EConnectionError(failure.message);
    throw EDatabaseError(failure.message);
}

bool SqlSession::lost() const
{
    return !db_.isOpen() || (engine_ && engine_->Lost());
}

void SqlSession::checkOpen() const
{
    if (lost())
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

void SqlSession::ReadOnlyOutsideTransactions()
{
    if (!traits_->readOnlySession.isEmpty())
        exec(traits_->readOnlySession.toString());
}

void SqlSession::Begin()
{
    if (inTransaction_)
        throw EDatabaseError(QStringLiteral("A transaction is already open"));
    exec(traits_->beginChange.toString());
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
    try {
        if (const std::optional<int> changed = engine_->Execute(sql, values))
            return *changed;
    } catch (const SqlFailure &failure) {
        failed(failure);
    }
    QSqlQuery query(db_);
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        if (!query.prepare(sql))
            fail(QString(), query.lastError());
        for (const QVariant &v : values)
            query.addBindValue(Bindable(v));
        ok = query.exec();
    }
    if (!ok)
        fail(QString(), query.lastError());
    return query.numRowsAffected();
}

DataPacket SqlSession::Select(const QString &sql, const QVariantList &values)
{
    // Where the engine asks for it (PostgreSQL), a reading statement gets a
    // read-only transaction of its own, rolled back afterwards, so that
    // nothing it might call can change the database or the session.
    const bool ownTransaction = !traits_->beginReading.isEmpty() && !inTransaction_;
    if (ownTransaction)
        exec(traits_->beginReading.toString());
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
    try {
        return engine_->Select(sql, values);
    } catch (const SqlFailure &failure) {
        failed(failure);
    }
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
