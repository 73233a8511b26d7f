#include "server/SqlSession.h"

#include "AnswerColumn.h"
#include "PgStatement.h"
#include "SqlTypes.h"
#include "server/SqlValues.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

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

// --- SQLite: a reading statement run on the engine itself, each value read
// straight into its column's type. Everything else the Qt driver would do is
// done as it does it: the same values bound, the same values read (integers
// as 64-bit, reals as doubles, texts, blobs as bytes), the same errors.

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

QSqlError sqliteError(sqlite3 *db, const char *what, QSqlError::ErrorType type, int code)
{
    return QSqlError(QCoreApplication::translate("QSQLiteResult", what),
                     QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db))), type,
                     QString::number(code));
}

int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    return sqlite3_bind_text16(statement, index, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

int bindSqlite(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (BoundAsNull(value))
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double: return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime: return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return bindText(statement, index, value.toTime().toString(u"hh:mm:ss.zzz"));
    case QMetaType::QString: return bindText(statement, index, *static_cast<const QString *>(value.constData()));
    default: return bindText(statement, index, value.toString());
    }
}

// A failure as the driver reports it, raised by the session.
struct SqliteFailure {
    QSqlError error;
};

[[noreturn]] void sqliteFailed(QSqlError error)
{
    throw SqliteFailure{std::move(error)};
}

// The progress handler that ends a statement past its time limit.
int pastDeadline(void *deadline)
{
    return static_cast<QDeadlineTimer *>(deadline)->hasExpired() ? 1 : 0;
}

} // namespace

// The reading statements of one SQLite connection, each prepared once for its
// text, found to be one statement that reads, and kept for the next time with
// the columns its answers have.
struct SqliteStatements {
    struct Prepared {
        sqlite3_stmt *statement = nullptr;
        QVector<ColumnData> columns;  // from the declared types, once the statement has run
        int preparedAgain = -1;       // the times SQLite had prepared it again then
    };

    explicit SqliteStatements(sqlite3 *handle) : db(handle) {}
    ~SqliteStatements() { clear(); }
    SqliteStatements(const SqliteStatements &) = delete;
    SqliteStatements &operator=(const SqliteStatements &) = delete;

    void clear()
    {
        for (const Prepared &p : std::as_const(kept))
            sqlite3_finalize(p.statement);
        kept.clear();
    }

    Prepared &prepared(const QString &sql)
    {
        if (const auto it = kept.find(sql); it != kept.end())
            return *it;
        sqlite3_stmt *statement = nullptr;
        const void *tail = nullptr;
        const int rc =
            sqlite3_prepare16_v2(db, sql.constData(), int((sql.size() + 1) * sizeof(QChar)), &statement, &tail);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(statement, sqlite3_finalize);
        if (rc != SQLITE_OK)
            sqliteFailed(sqliteError(db, "Unable to execute statement", QSqlError::StatementError, rc));
        if (tail && !QStringView(static_cast<const QChar *>(tail)).trimmed().isEmpty())
            sqliteFailed(sqliteError(db, "Unable to execute multiple statements at a time", QSqlError::StatementError,
                                     SQLITE_MISUSE));
        if (!statement)
            throw EDatabaseError(QStringLiteral("The SQLite statement cannot be inspected"));
        if (!sqlite3_stmt_readonly(statement))
            throw EDatabaseError(QStringLiteral("Only a statement that reads is accepted here"));
        // The module sends a few dozen texts; anything beyond is not kept long.
        if (kept.size() >= 64)
            clear();
        return *kept.insert(sql, {owned.release(), {}});
    }

    // The columns of the statement's answer, as their declared types make them.
    static const QVector<ColumnData> &columnsOf(Prepared &p)
    {
        sqlite3_stmt *const stmt = p.statement;
        const int count = sqlite3_column_count(stmt);
        const int again = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (p.columns.size() != count || p.preparedAgain != again) {
            p.preparedAgain = again;
            p.columns.clear();
            for (int i = 0; i < count; ++i) {
                const QString name =
                    QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(stmt, i))).remove(u'"');
                const char *declared = sqlite3_column_decltype(stmt, i);
                p.columns << ColumnFromDeclaredType(name, declared ? QString::fromUtf8(declared) : QString());
            }
        }
        return p.columns;
    }

    sqlite3 *db;
    QHash<QString, Prepared> kept;
};

namespace {

DataPacket sqliteSelect(SqliteStatements &statements, const QString &sql, const QVariantList &values,
                        const SqlLimits &limits)
{
    sqlite3 *const db = statements.db;
    QDeadlineTimer deadline(std::chrono::seconds(limits.statementSeconds));
    sqlite3_progress_handler(db, 1000, pastDeadline, &deadline);
    // The statement is left reset, and the time limit taken off, whatever happens.
    struct Statement {
        sqlite3 *db = nullptr;
        sqlite3_stmt *handle = nullptr;
        ~Statement()
        {
            if (handle)
                sqlite3_reset(handle);
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
        }
    } statement{db};
    SqliteStatements::Prepared &prepared = statements.prepared(sql);
    statement.handle = prepared.statement;
    sqlite3_stmt *const stmt = statement.handle;
    int rc = SQLITE_OK;
    if (sqlite3_bind_parameter_count(stmt) != values.size())
        sqliteFailed(QSqlError(QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch"), QString(),
                               QSqlError::StatementError));
    for (int i = 0; i < int(values.size()); ++i) {
        rc = bindSqlite(stmt, i + 1, Bindable(values[i]));
        if (rc != SQLITE_OK)
            sqliteFailed(sqliteError(db, "Unable to bind parameters", QSqlError::StatementError, rc));
    }

    DataPacket packet;
    std::vector<AnswerColumn> columns;
    int columnCount = -1;
    qint64 bytes = 0;
    for (;;) {
        rc = sqlite3_step(stmt);
        // The columns once the statement has run: prepared again after a
        // change of the schema, it may answer others.
        if (columnCount < 0 && (rc == SQLITE_ROW || rc == SQLITE_DONE)) {
            const QVector<ColumnData> &declared = SqliteStatements::columnsOf(prepared);
            columnCount = int(declared.size());
            packet.columns.resize(columnCount);
            for (const ColumnData &column : declared)
                columns.emplace_back(column);
        }
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_INTERRUPT && deadline.hasExpired())
            throw EDatabaseError(limits.TimeExceeded());
        if (rc == SQLITE_TOOBIG)
            throw EDatabaseError(limits.AnswerExceeded());
        if (rc != SQLITE_ROW) {
            QSqlError error;
            if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT) {
                // The specific reason comes with the reset.
                rc = sqlite3_reset(stmt);
                error = sqliteError(db, "Unable to fetch row", QSqlError::ConnectionError, rc);
            } else {
                error = sqliteError(db, "Unable to fetch row", QSqlError::ConnectionError, rc);
                sqlite3_reset(stmt);
            }
            sqliteFailed(error);
        }
        for (int i = 0; i < columnCount; ++i) {
            AnswerColumn &column = columns[size_t(i)];
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
                bytes += SqlLimits::ValueBytes(0);
                column.appendNull();
                break;
            case SQLITE_INTEGER:
                bytes += SqlLimits::ValueBytes(0);
                column.appendInteger(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                bytes += SqlLimits::ValueBytes(0);
                column.appendReal(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_BLOB: {
                const auto *blob = static_cast<const char *>(sqlite3_column_blob(stmt, i));
                const int size = sqlite3_column_bytes(stmt, i);
                bytes += SqlLimits::ValueBytes(size);
                column.appendValue(QVariant(QByteArray(blob, size)));
                break;
            }
            default: {
                const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(stmt, i));
                const int size = sqlite3_column_bytes16(stmt, i);
                bytes += SqlLimits::ValueBytes(size);
                column.appendText(QStringView(chars, size / qsizetype(sizeof(QChar))));
                break;
            }
            }
        }
        ++packet.rowCount;
        if (bytes > limits.answerBytes)
            throw EDatabaseError(limits.AnswerExceeded());
    }

    packet.values.reserve(size_t(columnCount));
    for (int i = 0; i < columnCount; ++i)
        packet.values.push_back(columns[size_t(i)].finish(packet.columns[i]));
    return packet;
}

PGconn *pgHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the type of its handle as libpq declares it.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(handle.constData());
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

SqlSession::SqlSession(const SignOn &signOn, Open mode, const SqlLimits &limits)
    : engine_(SqlEngineOf(signOn)), databaseName_(signOn.alias.trimmed()), limits_(limits)
{
    static std::atomic<int> serial{0};
    connectionName_ = QStringLiteral("ZGnOsgar-%1").arg(++serial);
    if (databaseName_.isEmpty())
        throw EConnectionError(QStringLiteral("No database given in the sign-on"));

    const QString driver = engine_ == SqlEngine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EConnectionError(QStringLiteral("The Qt SQL driver %1 is not installed").arg(driver));

    if (engine_ == SqlEngine::SQLite && mode == Open::Existing) {
        const QFileInfo file(databaseName_);
        const QString create = QStringLiteral("create the database with zgnosgar-db (see zgnosgar-db --help)");
        if (file.isDir())
            throw EConnectionError(
                QStringLiteral("Cannot open the database %1: it is a folder, not a database file; name the database "
                               "file, or %2")
                    .arg(databaseName_, create));
        if (!file.exists())
            throw EConnectionError(
                QStringLiteral("Cannot open the database %1: the file does not exist; %2").arg(databaseName_, create));
        if (file.size() == 0)
            throw EConnectionError(
                QStringLiteral("Cannot open the database %1: the file is empty, not a database; remove it, or %2")
                    .arg(databaseName_, create));
    }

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
        else if (sqlite3 *handle = sqliteHandle(db_))
            // No single text or bytes longer than an answer may be.
            sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(limits_.answerBytes, 1000000000)));
    } else if (!pgHandle(db_)) {
        failure = QStringLiteral("the PostgreSQL connection cannot be inspected");
    } else {
        // Every statement ends at the time limit; a backend whose client has
        // gone away stops its statement within a second (servers before
        // PostgreSQL 14 have no such check).
        QSqlQuery setting(db_);
        if (!setting.exec(QStringLiteral("SET statement_timeout = %1").arg(qint64(limits_.statementSeconds) * 1000)))
            failure = reasonOf(setting.lastError());
        else
            setting.exec(QStringLiteral("SET client_connection_check_interval = 1000"));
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
    statements_.reset();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void SqlSession::fail(const QString &what, const QSqlError &error) const
{
    const QString message = what.isEmpty() ? reasonOf(error) : QStringLiteral("%1: %2").arg(what, reasonOf(error));
    // The driver closes a connection that its server dropped.
    if (lost())
        throw EConnectionError(QStringLiteral("The connection to the database %1 was lost: %2").arg(databaseName_, message));
    if (error.type() == QSqlError::ConnectionError)
        throw EConnectionError(message);
    throw EDatabaseError(message);
}

bool SqlSession::lost() const
{
    if (!db_.isOpen())
        return true;
    PGconn *conn = engine_ == SqlEngine::PostgreSQL ? pgHandle(db_) : nullptr;
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

void SqlSession::failed(const PgFailure &failure) const
{
    if (failure.connectionLost)
        throw EConnectionError(
            QStringLiteral("The connection to the database %1 was lost: %2").arg(databaseName_, failure.message));
    throw EDatabaseError(failure.message);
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
    if (engine_ == SqlEngine::PostgreSQL)
        exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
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
    if (engine_ == SqlEngine::PostgreSQL && !values.isEmpty()) {
        try {
            return PgExecute(pgHandle(db_), sql, values, limits_);
        } catch (const PgFailure &failure) {
            failed(failure);
        }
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
    if (engine_ == SqlEngine::SQLite) {
        sqlite3 *handle = sqliteHandle(db_);
        if (!handle)
            throw EDatabaseError(QStringLiteral("The SQLite connection cannot be inspected"));
        if (!statements_ || statements_->db != handle)
            statements_ = std::make_unique<SqliteStatements>(handle);
        try {
            return sqliteSelect(*statements_, sql, values, limits_);
        } catch (const SqliteFailure &failure) {
            fail(QString(), failure.error);
        }
    }

    try {
        return PgSelect(pgHandle(db_), sql, values, limits_);
    } catch (const PgFailure &failure) {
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
