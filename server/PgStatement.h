#pragma once
// One statement on PostgreSQL through libpq's extended protocol, on the
// connection that the Qt driver opened. The protocol carries exactly one
// statement: a text holding two is refused by the server before anything
// runs. Values travel apart from the text, as parameters $1..$n: texts,
// numbers, dates and times in text form (their type inferred by the server
// from where they stand), bytes in binary form as bytea.

#include "SqlEngine.h"
#include "data/AppServer.h"
#include "server/SqlValues.h"

#include <QVariantList>

typedef struct pg_conn PGconn;

// A reading statement with '?' placeholders: every row, each value read into
// its column's type, the rows received one at a time. Past the answer limit
// the statement is cancelled. Throws SqlFailure; the time limit (the session's
// statement_timeout) and the answer limit give the limits' own messages.
DataPacket PgSelect(PGconn *conn, const QString &sql, const QVariantList &values, const SqlLimits &limits);
// A statement with '?' placeholders that changes rows: the number it changed.
// Throws SqlFailure.
int PgExecute(PGconn *conn, const QString &sql, const QVariantList &values, const SqlLimits &limits);
// PostgreSQL's statements on db: reading statements and changes with values
// through PgSelect and PgExecute. Every statement of the session ends at the
// time limit; a backend whose client has gone away stops its statement within
// a second (servers before PostgreSQL 14 have no such check).
std::unique_ptr<EngineConnection> ConnectPg(const QSqlDatabase &db, const SqlLimits &limits, QString &failure);
// The statement text with each '?' outside quotes made $1, $2, ...; the
// number of placeholders goes to count.
QByteArray PgPlaceholders(const QString &sql, int &count);
