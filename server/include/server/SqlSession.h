#pragma once
// One SQL connection of the server to its database, SQLite or PostgreSQL,
// chosen by the sign-on. Every statement is prepared and its values bound by
// position (on SQLite a reading statement is prepared once per text and
// kept); answers come back as a DataPacket typed from the columns' declared
// types. The password serves only to open the connection: it is kept nowhere
// after that and appears in no message.

#include "data/AppServer.h"
#include "server/SqlValues.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

enum class SqlEngine { SQLite, PostgreSQL };

struct SqlEngineTraits;
struct SqlFailure;
class EngineConnection;

// The engine a sign-on's protocol names ("SQLITE", "POSTGRESQL", any case; an
// empty protocol is SQLite). Raises EConnectionError for any other protocol.
SqlEngine SqlEngineOf(const SignOn &signOn);

class SqlSession {
public:
    enum class Open {
        Existing,   // the database must exist (a SQLite file is never created)
        MayCreate,  // a SQLite file is created when missing
    };

    // Raises EConnectionError with the driver's reason when the database
    // cannot be reached; the message never holds the password. The limits
    // bound every reading statement (on PostgreSQL the time limit bounds
    // every statement).
    SqlSession(const SignOn &signOn, Open mode, const SqlLimits &limits = SqlLimits::FromEnvironment());
    ~SqlSession();
    SqlSession(const SqlSession &) = delete;
    SqlSession &operator=(const SqlSession &) = delete;

    SqlEngine Engine() const;
    // The database's name as signed on: the file, or the database name.
    const QString &DatabaseName() const { return databaseName_; }

    // Runs one statement that reads, with '?' placeholders, and returns every
    // row. The engine itself holds it to one statement and to reading: SQLite
    // prepares one statement and must find it read-only; PostgreSQL receives
    // it alone through libpq's extended protocol, in a read-only transaction
    // that is rolled back afterwards (inside an open transaction, in that
    // one). Raises EDatabaseError, also when a limit is reached.
    DataPacket Select(const QString &sql, const QVariantList &values = {});
    // Runs one statement, prepared with its values bound (on PostgreSQL
    // through libpq's extended protocol), and returns the number of rows it
    // changed. Without values the statement runs as it
    // stands: the server's own schema statements, which PostgreSQL cannot
    // prepare. Raises EDatabaseError with the database's reason.
    int Execute(const QString &sql, const QVariantList &values = {});

    // From now on nothing writes outside an explicit transaction: on
    // PostgreSQL every other transaction is read-only (the session's
    // default_transaction_read_only, which a reading statement cannot change
    // for long: its transaction is rolled back). SQLite holds each reading
    // statement to reading already.
    void ReadOnlyOutsideTransactions();

    // An explicit transaction; Select runs inside it while it is open.
    void Begin();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

private:
    void exec(const QString &statement);
    void checkOpen() const;
    bool lost() const;
    [[noreturn]] void failed(const SqlFailure &failure) const;
    [[noreturn]] void fail(const QString &what, const class QSqlError &error) const;

    const SqlEngineTraits *traits_;
    QString connectionName_;
    QString databaseName_;
    QSqlDatabase db_;
    SqlLimits limits_;
    bool inTransaction_ = false;
    std::unique_ptr<EngineConnection> engine_;  // the statements that run on the engine itself
};

// Rolls an open transaction back unless it was committed.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlSession &session) : session_(session) { session_.Begin(); }
    ~SqlTransaction();
    void Commit();

private:
    SqlSession &session_;
    bool done_ = false;
};
