/*
 * Declares the options that name a database and turns their values into a SignOn, without
 * connecting to anything. DatabaseProgram builds the table that Program::Read parses with;
 * ReadDatabaseOptions then relies on that parsed line, since the defaults for engine, host and
 * port come from the table.
 */
#include "tools/DatabaseOptions.h"

QList<OptionSpec> DatabaseOptions()
{
    return {
        {.name = QStringLiteral("engine"),
         .value = QStringLiteral("ENGINE"),
         .help = QStringLiteral("Database engine: sqlite or postgresql"),
         .defaultValue = QStringLiteral("sqlite")},
        {.name = QStringLiteral("database"),
         .value = QStringLiteral("NAME"),
         .help = QStringLiteral("SQLite: the database file. PostgreSQL: the database name")},
        {.name = QStringLiteral("host"),
         .value = QStringLiteral("HOST"),
         .help = QStringLiteral("PostgreSQL server host"),
         .defaultValue = QStringLiteral("localhost")},
        {.name = QStringLiteral("port"),
         .value = QStringLiteral("PORT"),
         .help = QStringLiteral("PostgreSQL server port"),
         .defaultValue = QStringLiteral("5432")},
        {.name = QStringLiteral("role"),
         .value = QStringLiteral("ROLE"),
         .help = QStringLiteral("PostgreSQL role to sign on as; its password comes from the environment variable "
                                "ZEMBAL_DB_PASSWORD")},
    };
}

Program DatabaseProgram(Program program)
{
    // The order here is the order of the help. A lookup stops at the first match, so a program's
    // own option must not reuse a database option's name.
    QList<OptionSpec> options = DatabaseOptions();
    options += program.options;
    options += OptionSpec{.name = QStringLiteral("help"), .help = QStringLiteral("Show this help and exit")};
    program.options = options;
    return program;
}

bool ReadDatabaseOptions(const CommandLine &line, SignOn &signOn, QString &error)
{
    // Upper case makes "SQLite" and "sqlite" alike; the error below still shows the text as typed.
    const QString engine = line.Value(QStringLiteral("engine")).toUpper();
    if (engine != u"SQLITE" && engine != u"POSTGRESQL") {
        error = QStringLiteral("--engine is sqlite or postgresql, not %1").arg(line.Value(QStringLiteral("engine")));
        return false;
    }
    // From here on signOn is overwritten, so a caller should use it only when the result is true.
    signOn = SignOn();
    signOn.protocol = engine;
    signOn.alias = line.Value(QStringLiteral("database"));
    signOn.user = line.Value(QStringLiteral("role"));
    signOn.password = qEnvironmentVariable("ZEMBAL_DB_PASSWORD");
    bool ok = false;
    const int port = line.Value(QStringLiteral("port")).toInt(&ok);
    // The port is checked for SQLite too. Text such as "54x2" clears ok.
    if (!ok || port < 1 || port > 65535) {
        error = QStringLiteral("--port takes a number from 1 to 65535");
        return false;
    }
    const QString host = line.Value(QStringLiteral("host"));
    // A colon in the host marks an IPv6 address: ::1 becomes [::1]:5432, while localhost becomes
    // localhost:5432.
    signOn.server = (host.contains(u':') ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(host).arg(port);
    return true;
}
