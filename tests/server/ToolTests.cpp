// The command zgnosgar-db, run as a user runs it.
#include "EngineTests.h"

#include "server/ZGnOsgarDb.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int exitCode;
    QString output;
};

ToolRun zgnosgarDb(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(ZGNOSGAR_DB_TOOL), args);
    if (!p.waitForFinished(60000))
        ADD_FAILURE() << "zgnosgar-db did not finish";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

} // namespace

TEST(ZgnosgarDb, CreatesTheDemoDatabaseAndKeepsItUnlessForced)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/demo.db"));
    const ToolRun first = zgnosgarDb({QStringLiteral("create"), QStringLiteral("--database"), file,
                                       QStringLiteral("--demo")});
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    SignOn s;
    s.protocol = QStringLiteral("SQLITE");
    s.alias = file;
    EXPECT_TRUE(DatabaseExists(s));

    const ToolRun again = zgnosgarDb({QStringLiteral("create"), QStringLiteral("--database"), file});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.contains(QStringLiteral("already exists; give --force to replace it")))
        << again.output.toStdString();

    const ToolRun forced =
        zgnosgarDb({QStringLiteral("create"), QStringLiteral("--database"), file, QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.output.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("demo.db")});
}

TEST(ZgnosgarDb, NeverTakesAPasswordOnTheCommandLine)
{
    for (const QStringList &args : {QStringList{QStringLiteral("create"), QStringLiteral("--engine"),
                                                QStringLiteral("postgresql"), QStringLiteral("--database"),
                                                QStringLiteral("x"), QStringLiteral("--role"), QStringLiteral("u"),
                                                QStringLiteral("--password=Secreto-123")},
                                    QStringList{QStringLiteral("create"), QStringLiteral("--password"),
                                                QStringLiteral("Secreto-123")}}) {
        const ToolRun run = zgnosgarDb(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(run.output.contains(QStringLiteral("Secreto-123"))) << run.output.toStdString();
    }
}

// The options that name a database are zembal-host's; a mistake is told
// once, naming the option as typed.
TEST(ZgnosgarDb, HelpAndWrongArgumentsPrintTheirTextOnce)
{
    const ToolRun help = zgnosgarDb({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.count(QStringLiteral("Usage: zgnosgar-db")), 1) << help.output.toStdString();
    for (const char *option : {"--engine", "--database", "--host", "--port", "--role", "--demo", "--force"})
        EXPECT_TRUE(help.output.contains(QString::fromLatin1(option))) << option;
    const struct {
        QStringList args;
        const char *told;
    } cases[] = {
        {{"create"}, "--database names the database to create"},
        {{}, "no command given"},
        {{"borrar", "--database", "x.db"}, "the only command is create"},
        {{"create", "--sqlite", "x.db"}, "unknown option --sqlite"},
        {{"create", "--database", "x", "--engine", "oracle"}, "--engine is sqlite or postgresql"},
        {{"create", "--engine", "postgresql", "--database", "x"}, "--engine postgresql needs --role"},
        {{"create", "--database", "x", "--force=yes"}, "--force takes no value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = zgnosgarDb(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.output.startsWith(QStringLiteral("zgnosgar-db: ") + QString::fromUtf8(c.told)))
            << r.output.toStdString();
        EXPECT_EQ(r.output.count(QStringLiteral("Usage: zgnosgar-db")), 1) << r.output.toStdString();
    }
}
