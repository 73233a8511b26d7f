// zgnosgar-db: creates the ZGnOsgar database, with the demo data on request.
//
//   zgnosgar-db create --sqlite FILE [--demo] [--force]
//   zgnosgar-db create --postgresql --db NAME [--host H] [--port P] --user U [--demo] [--force]
//
// The PostgreSQL password comes from the environment variable
// ZEMBAL_DB_PASSWORD or, when it is not set, from a prompt on the terminal;
// never from the command line.

#include "ZGnOsgarDb.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: zgnosgar-db create --sqlite FILE [--demo] [--force]\n"
    "       zgnosgar-db create --postgresql --db NAME [--host HOST] [--port PORT] --user USER [--demo] [--force]\n"
    "\n"
    "Creates the ZGnOsgar database: its tables, indexes and program entries, and\n"
    "with --demo the demo companies, trees, level definitions and nodes. An\n"
    "existing database is kept unless --force is given.\n"
    "\n"
    "The PostgreSQL password is read from the environment variable\n"
    "ZEMBAL_DB_PASSWORD, or asked for on the terminal.\n";

int usage(const char *problem = nullptr)
{
    if (problem)
        std::fprintf(stderr, "zgnosgar-db: %s\n\n", problem);
    std::fputs(kUsage, problem ? stderr : stdout);
    return 2;
}

// Reads the password from the terminal without echoing it.
bool promptPassword(QString &password)
{
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return false;
    std::fputs("Password: ", tty);
    std::fflush(tty);
    termios saved{};
    const bool terminal = tcgetattr(fileno(tty), &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    std::string line;
    int c;
    while ((c = std::fgetc(tty)) != EOF && c != '\n')
        line.push_back(char(c));
    if (terminal)
        tcsetattr(fileno(tty), TCSAFLUSH, &saved);
    std::fputs("\n", tty);
    std::fclose(tty);
    password = QString::fromLocal8Bit(line);
    std::fill(line.begin(), line.end(), '\0');
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    // A password on the command line would be seen by everyone: refuse it
    // without repeating it.
    for (const QString &a : args)
        if (a.startsWith(u"--password") || a.startsWith(u"--pass") || a == u"-p" || a == u"-W")
            return usage("the password is never given on the command line: set ZEMBAL_DB_PASSWORD or answer the prompt");

    if (args.isEmpty())
        return usage("no command given");
    if (args.first() == u"--help" || args.first() == u"-h" || args.first() == u"help") {
        usage();
        return 0;
    }
    if (args.takeFirst() != u"create")
        return usage("the only command is create");

    QString sqliteFile, database, host, port, user;
    bool sqlite = false, postgresql = false, demo = false, force = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        if (a == u"--sqlite") {
            sqlite = true;
            if (!value(sqliteFile))
                return usage("--sqlite needs a file");
        } else if (a == u"--postgresql") {
            postgresql = true;
        } else if (a == u"--db") {
            if (!value(database))
                return usage("--db needs a database name");
        } else if (a == u"--host") {
            if (!value(host))
                return usage("--host needs a host");
        } else if (a == u"--port") {
            if (!value(port))
                return usage("--port needs a number");
        } else if (a == u"--user") {
            if (!value(user))
                return usage("--user needs a role name");
        } else if (a == u"--demo") {
            demo = true;
        } else if (a == u"--force") {
            force = true;
        } else if (a == u"--help" || a == u"-h") {
            usage();
            return 0;
        } else {
            return usage(qPrintable(QStringLiteral("unknown argument %1").arg(a)));
        }
    }
    if (sqlite == postgresql)
        return usage("give either --sqlite FILE or --postgresql");

    SignOn signOn;
    if (sqlite) {
        signOn.protocol = QStringLiteral("SQLITE");
        signOn.alias = sqliteFile;
    } else {
        if (database.isEmpty() || user.isEmpty())
            return usage("--postgresql needs --db and --user");
        signOn.protocol = QStringLiteral("POSTGRESQL");
        signOn.alias = database;
        signOn.user = user;
        if (!host.isEmpty() || !port.isEmpty()) {
            const QString h = host.isEmpty() ? QStringLiteral("localhost") : host;
            signOn.server = port.isEmpty() ? h : (h.contains(u':') ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(h, port);
        }
        if (qEnvironmentVariableIsSet("ZEMBAL_DB_PASSWORD"))
            signOn.password = qEnvironmentVariable("ZEMBAL_DB_PASSWORD");
        else if (!promptPassword(signOn.password)) {
            std::fputs("zgnosgar-db: no terminal to ask for the password; set ZEMBAL_DB_PASSWORD\n", stderr);
            return 1;
        }
    }

    try {
        CreateDatabase(signOn, demo, force);
    } catch (const Exception &e) {
        std::fprintf(stderr, "zgnosgar-db: %s\n", e.what());
        return 1;
    }

    const QString where = sqlite ? sqliteFile : QStringLiteral("PostgreSQL database %1").arg(database);
    if (demo) {
        const DemoSummary s = DemoDataSummary();
        std::printf("Created %s with the demo data: %d companies, %d trees, %d level definitions, %d nodes.\n",
                    qPrintable(where), s.companies, s.trees, s.levelDefinitions, s.nodes);
    } else {
        std::printf("Created %s.\n", qPrintable(where));
    }
    return 0;
}
