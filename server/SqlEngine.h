#pragma once
// What differs between SQLite and PostgreSQL, in one place: a session takes
// its engine's description (SqlEngineTraitsOf) once, when it connects, and
// from it the statements that run on the engine itself (EngineConnection).

#include "server/SqlSession.h"

#include <QStringView>

#include <memory>
#include <optional>

class QSqlError;

// Why a statement failed on the engine.
struct SqlFailure {
    QString message;
    bool connectionError = false;  // the connection's fault rather than the statement's
    bool connectionLost = false;   // the connection is gone
};

// The driver's reason for an error, as a message shows it.
QString SqlErrorReason(const QSqlError &error);

// The statements that run on the engine itself rather than through Qt SQL, on
// the connection that the Qt driver opened: every reading statement, and on
// PostgreSQL every change with values.
class EngineConnection {
public:
    virtual ~EngineConnection() = default;
    // One statement that reads, with '?' placeholders: every row. Throws
    // SqlFailure, or EDatabaseError when a limit is reached.
    virtual DataPacket Select(const QString &sql, const QVariantList &values) = 0;
    // A statement with values that changes rows, when the engine runs it
    // itself: the number of rows it changed; empty when Qt SQL runs it.
    // Throws SqlFailure.
    virtual std::optional<int> Execute(const QString &sql, const QVariantList &values) = 0;
    // Whether the server dropped the connection.
    virtual bool Lost() const = 0;
};

struct SqlEngineTraits {
    SqlEngine engine;
    QStringView protocol;  // as a sign-on names it, in any case
    QStringView name;      // as messages name it
    QStringView driver;    // Qt SQL's driver
    QStringView connectOptions;
    // The database is a file that the alias names (SQLite), rather than a
    // database on a server reached by host, port, role and password.
    bool databaseIsFile;
    // An explicit transaction, which may write.
    QStringView beginChange;
    // The transaction that a reading statement outside an explicit one runs
    // in alone, rolled back after it; empty: none (SQLite holds each reading
    // statement to reading itself).
    QStringView beginReading;
    // Makes every transaction but an explicit one read-only; empty: none
    // needed, for the same reason.
    QStringView readOnlySession;
    // The schema: the script that makes it, a resource of the library, and
    // the count of its tables among the names bound to the placeholders %1.
    QStringView schemaScript;
    QStringView schemaTablesQuery;
    // The engine's own settings once the driver has opened db, bounded by
    // limits, and its statements (which keep db); on failure nullptr, and
    // failure says why.
    std::unique_ptr<EngineConnection> (*connect)(const QSqlDatabase &db, const SqlLimits &limits, QString &failure);
};

const SqlEngineTraits &SqlEngineTraitsOf(SqlEngine engine);
