// zgnosgar-db: creates the ZGnOsgar database, with the demo data on request.
//
//   zgnosgar-db create --database FILE [--demo] [--force]
//   zgnosgar-db create --engine postgresql --database NAME [--host H] [--port P] --role R [--demo] [--force]
//
// The options that name the database are zembal-host's too. The PostgreSQL
// password comes from the environment variable ZEMBAL_DB_PASSWORD or, when it
// is not set, from a prompt on the terminal; never from the command line.

#include "rtl/Exceptions.h"
#include "server/ZGnOsgarDb.h"
#include "tools/DatabaseOptions.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

const Program &program()
{
    static const Program p = DatabaseProgram(
        {.name = QStringLiteral("zgnosgar-db"),
         .usage = QStringLiteral("Usage: zgnosgar-db create --database FILE|NAME [options]"),
         .about = QStringLiteral(
             "Creates the ZGnOsgar database: its tables, indexes and program entries, and with --demo the demo "
             "companies, trees, level definitions and nodes. An existing database is kept unless --force is given.\n"
             "The PostgreSQL password is read from the environment variable ZEMBAL_DB_PASSWORD, or asked for on the "
             "terminal."),
         .options = {
             {.name = QStringLiteral("demo"), .help = QStringLiteral("Fill the database with the demo data")},
             {.name = QStringLiteral("force"), .help = QStringLiteral("Replace an existing database")},
         }});
    return p;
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

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    // A password on the command line would be seen by everyone: refuse it
    // without repeating it.
    for (const QString &a : args)
        if (a.startsWith(u"--password") || a.startsWith(u"--pass") || a == u"-p" || a == u"-W")
            return program().Mistake(QStringLiteral(
                "the password is never given on the command line: set ZEMBAL_DB_PASSWORD or answer the prompt"));

    CommandLine line;
    if (const int rc = program().Read(args, line); rc >= 0)
        return rc;
    if (line.Positional().isEmpty())
        return program().Mistake(QStringLiteral("no command given"));
    if (line.Positional() != QStringList{QStringLiteral("create")})
        return program().Mistake(QStringLiteral("the only command is create"));

    SignOn signOn;
    QString problem;
    if (!ReadDatabaseOptions(line, signOn, problem))
        return program().Mistake(problem);
    if (signOn.alias.isEmpty())
        return program().Mistake(QStringLiteral("--database names the database to create"));
    const bool sqlite = signOn.protocol == u"SQLITE";
    if (!sqlite) {
        if (signOn.user.isEmpty())
            return program().Mistake(QStringLiteral("--engine postgresql needs --role"));
        if (!qEnvironmentVariableIsSet("ZEMBAL_DB_PASSWORD") && !promptPassword(signOn.password)) {
            std::fputs("zgnosgar-db: no terminal to ask for the password; set ZEMBAL_DB_PASSWORD\n", stderr);
            return 1;
        }
    }

    const bool demo = line.IsSet(QStringLiteral("demo"));
    try {
        CreateDatabase(signOn, demo, line.IsSet(QStringLiteral("force")));
    } catch (const EDatabaseExists &e) {
        std::fprintf(stderr, "zgnosgar-db: %s; give --force to replace it\n", e.what());
        return 1;
    } catch (const Exception &e) {
        std::fprintf(stderr, "zgnosgar-db: %s\n", e.what());
        return 1;
    }

    const QString where = sqlite ? signOn.alias : QStringLiteral("PostgreSQL database %1").arg(signOn.alias);
    if (demo) {
        const DemoSummary s = DemoDataSummary();
        std::printf("Created %s with the demo data: %d companies, %d trees, %d level definitions, %d nodes.\n",
                    qPrintable(where), s.companies, s.trees, s.levelDefinitions, s.nodes);
    } else {
        std::printf("Created %s.\n", qPrintable(where));
    }
    return 0;
}
