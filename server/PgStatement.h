#pragma once
// One statement on PostgreSQL through libpq's extended protocol, on the
// connection that the Qt driver opened. The protocol carries exactly one
// statement: a text holding two is refused by the server before anything
// runs. Values travel apart from the text, as parameters $1..$n: texts,
// numbers, dates and times in text form (their type inferred by the server
// from where they stand), bytes in binary form as bytea.

#include "server/SqlValues.h"
#include "data/AppServer.h"

#include <QVariantList>

typedef struct pg_conn PGconn;

// Why a statement failed: the server's message, and whether the connection
// is gone.
struct PgFailure {
    QString message;
    bool connectionLost = false;
};

// A reading statement with '?' placeholders: every row, each value read into
// its column's type, the rows received one at a time. Past the answer limit
// the statement is cancelled. Throws PgFailure; the time limit (the session's
// statement_timeout) and the answer limit give the limits' own messages.
DataPacket PgSelect(PGconn *conn, const QString &sql, const QVariantList &values, const SqlLimits &limits);
// A statement with '?' placeholders that changes rows: the number it changed.
// Throws PgFailure.
int PgExecute(PGconn *conn, const QString &sql, const QVariantList &values, const SqlLimits &limits);
// The statement text with each '?' outside quotes made $1, $2, ...; the
// number of placeholders goes to count.
QByteArray PgPlaceholders(const QString &sql, int &count);
