#include "SqlEngine.h"

#include "PgStatement.h"
#include "SqliteStatement.h"

#include <QSqlError>

namespace {

const SqlEngineTraits kSqlite{
    .engine = SqlEngine::SQLite,
    .protocol = u"SQLITE",
    .name = u"SQLite",
    .driver = u"QSQLITE",
    .connectOptions = u"QSQLITE_BUSY_TIMEOUT=10000",
    .databaseIsFile = true,
    .beginChange = u"BEGIN",
    .beginReading = {},
    .readOnlySession = {},
    .schemaScript = u":/zgnosgar/sql/sqlite.sql",
    .schemaTablesQuery = u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (%1)",
    .connect = ConnectSqlite,
};

const SqlEngineTraits kPostgreSql{
    .engine = SqlEngine::PostgreSQL,
    .protocol = u"POSTGRESQL",
    .name = u"PostgreSQL",
    .driver = u"QPSQL",
    .connectOptions = u"connect_timeout=10",
    .databaseIsFile = false,
    .beginChange = u"BEGIN READ WRITE",
    .beginReading = u"BEGIN READ ONLY",
    .readOnlySession = u"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
    .schemaScript = u":/zgnosgar/sql/postgresql.sql",
    .schemaTablesQuery = u"SELECT count(*) FROM information_schema.tables "
                         u"WHERE table_schema = current_schema() AND table_name IN (%1)",
    .connect = ConnectPg,
};

}  // namespace

const SqlEngineTraits &SqlEngineTraitsOf(SqlEngine engine)
{
    return engine == SqlEngine::SQLite ? kSqlite : kPostgreSql;
}

QString SqlErrorReason(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.endsWith(u"()"))
        text = text.chopped(2).trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}
