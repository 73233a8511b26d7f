#include "SqliteStatement.h"

#include "AnswerColumn.h"
#include "SqlTypes.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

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
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(statement, index, value.toTime().toString(u"hh:mm:ss.zzz"));
    case QMetaType::QString:
        return bindText(statement, index, *static_cast<const QString *>(value.constData()));
    default:
        return bindText(statement, index, value.toString());
    }
}

// A failure as the driver reports it.
[[noreturn]] void sqliteFailed(const QSqlError &error)
{
    throw SqlFailure{SqlErrorReason(error), error.type() == QSqlError::ConnectionError};
}

// The progress handler that ends a statement past its time limit.
int pastDeadline(void *deadline)
{
    return static_cast<QDeadlineTimer *>(deadline)->hasExpired() ? 1 : 0;
}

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

    AnswerBuilder answer(limits);
    for (;;) {
        rc = sqlite3_step(stmt);
        // The columns once the statement has run: prepared again after a
        // change of the schema, it may answer others.
        if (!answer.Described() && (rc == SQLITE_ROW || rc == SQLITE_DONE))
            answer.Describe(SqliteStatements::columnsOf(prepared));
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
        for (int i = 0; i < answer.ColumnCount(); ++i) {
            AnswerColumn &column = answer[i];
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
                answer.Count(0);
                column.appendNull();
                break;
            case SQLITE_INTEGER:
                answer.Count(0);
                column.appendInteger(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                answer.Count(0);
                column.appendReal(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_BLOB: {
                const auto *blob = static_cast<const char *>(sqlite3_column_blob(stmt, i));
                const int size = sqlite3_column_bytes(stmt, i);
                answer.Count(size);
                column.appendValue(QVariant(QByteArray(blob, size)));
                break;
            }
            default: {
                const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(stmt, i));
                const int size = sqlite3_column_bytes16(stmt, i);
                answer.Count(size);
                column.appendText(QStringView(chars, size / qsizetype(sizeof(QChar))));
                break;
            }
            }
        }
        answer.EndRow();
        if (answer.PastLimit())
            throw EDatabaseError(limits.AnswerExceeded());
    }
    return answer.Finish();
}

class SqliteConnection : public EngineConnection {
public:
    SqliteConnection(const QSqlDatabase &db, const SqlLimits &limits) : db_(db), limits_(limits) {}

    DataPacket Select(const QString &sql, const QVariantList &values) override
    {
        sqlite3 *handle = sqliteHandle(db_);
        if (!handle)
            throw EDatabaseError(QStringLiteral("The SQLite connection cannot be inspected"));
        if (!statements_ || statements_->db != handle)
            statements_ = std::make_unique<SqliteStatements>(handle);
        return sqliteSelect(*statements_, sql, values, limits_);
    }

    std::optional<int> Execute(const QString &, const QVariantList &) override { return std::nullopt; }
    bool Lost() const override { return false; }

private:
    const QSqlDatabase &db_;
    const SqlLimits limits_;
    std::unique_ptr<SqliteStatements> statements_;  // the reading statements prepared
};

}  // namespace

std::unique_ptr<EngineConnection> ConnectSqlite(const QSqlDatabase &db, const SqlLimits &limits, QString &failure)
{
    // Opening a SQLite file reads nothing; the first statement finds out
    // whether it is a database at all.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        failure = SqlErrorReason(probe.lastError());
        return nullptr;
    }
    if (sqlite3 *handle = sqliteHandle(db))
        // No single text or bytes longer than an answer may be.
        sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(limits.answerBytes, 1000000000)));
    return std::make_unique<SqliteConnection>(db, limits);
}
