// The command zgnosgar-db, run as a user runs it.
#include "EngineTests.h"

#include "server/ZGnOsgarDb.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// exitCode is -1 when the process ended abnormally, a value that none of the tests expects. output
// holds standard output and standard error together, as one text.
struct ToolRun {
    int exitCode;
    QString output;
};

// Starts the tool at the path given by ZGNOSGAR_DB_TOOL, waits for it to end and hands back its
// exit code and output. The arguments go as a list without a shell, so blanks and quotes in them
// need no escaping.
ToolRun zgnosgarDb(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With the null device as input, a tool that asked for something would read end of file at
    // once instead of waiting for a keyboard.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(ZGNOSGAR_DB_TOOL), args);
    // ADD_FAILURE marks the test as failed but does not leave the function, so a result is still
    // returned after the 60 seconds.
    if (!p.waitForFinished(60000))
        ADD_FAILURE() << "zgnosgar-db did not finish";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

}  // namespace

TEST(ZgnosgarDb, CreatesTheDemoDatabaseAndKeepsItUnlessForced)
{
    QTemporaryDir dir;
    // The folder sub does not exist in the new temporary directory, so the first run has to make
    // it along with the file.
    const QString file = dir.filePath(QStringLiteral("sub/demo.db"));
    const ToolRun first =
        zgnosgarDb({QStringLiteral("create"), QStringLiteral("--database"), file, QStringLiteral("--demo")});
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    SignOn s;
    s.protocol = QStringLiteral("SQLITE");
    s.alias = file;
    EXPECT_TRUE(DatabaseExists(s));

    // Exit code 1 tells a refusal to overwrite from the mistakes in the arguments below, which
    // give 2.
    const ToolRun again = zgnosgarDb({QStringLiteral("create"), QStringLiteral("--database"), file});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.contains(QStringLiteral("already exists; give --force to replace it")))
        << again.output.toStdString();

    const ToolRun forced =
        zgnosgarDb({QStringLiteral("create"), QStringLiteral("--database"), file, QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.output.toStdString();
    // Replacing must leave demo.db alone in its folder, with no other file beside it.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("demo.db")});
}

namespace {

struct ArgsCase {
    const char *name;
    QStringList args;
};

class ZgnosgarDbPassword : public ::testing::TestWithParam<ArgsCase> {};

}  // namespace

// Both ways of writing the option, joined by an equals sign or followed by a separate argument,
// must end with code 2. The value given must not come back in the message either.
TEST_P(ZgnosgarDbPassword, NeverTakesAPasswordOnTheCommandLine)
{
    const ToolRun run = zgnosgarDb(GetParam().args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(run.output.contains(QStringLiteral("Secreto-123"))) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ZgnosgarDb, ZgnosgarDbPassword,
                         ::testing::Values(ArgsCase{"WithTheOption",
                                                    {"create", "--engine", "postgresql", "--database", "x", "--role",
                                                     "u", "--password=Secreto-123"}},
                                           ArgsCase{"AfterTheOption", {"create", "--password", "Secreto-123"}}),
                         [](const ::testing::TestParamInfo<ArgsCase> &info) { return std::string(info.param.name); });

// The options that name a database are zembal-host's.
TEST(ZgnosgarDb, HelpPrintsItsTextOnce)
{
    const ToolRun help = zgnosgarDb({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.count(QStringLiteral("Usage: zgnosgar-db")), 1) << help.output.toStdString();
    for (const char *option : {"--engine", "--database", "--host", "--port", "--role", "--demo", "--force"})
        EXPECT_TRUE(help.output.contains(QString::fromLatin1(option))) << option;
}

namespace {

// told is the start of the message, without the "zgnosgar-db: " that the test puts before it.
struct MistakeCase {
    const char *name;
    QStringList args;
    const char *told;
};

class ZgnosgarDbMistake : public ::testing::TestWithParam<MistakeCase> {};

}  // namespace

// A mistake is told once, naming the option as typed.
TEST_P(ZgnosgarDbMistake, IsToldOnceWithTheHelp)
{
    const MistakeCase &c = GetParam();
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun r = zgnosgarDb(c.args);
    EXPECT_EQ(r.exitCode, 2);
    // Comparing the start of the merged output also fixes the order: the message comes first and
    // the help after it.
    EXPECT_TRUE(r.output.startsWith(QStringLiteral("zgnosgar-db: ") + QString::fromUtf8(c.told)))
        << r.output.toStdString();
    EXPECT_EQ(r.output.count(QStringLiteral("Usage: zgnosgar-db")), 1) << r.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ZgnosgarDb, ZgnosgarDbMistake,
    ::testing::Values(
        MistakeCase{"NoDatabase", {"create"}, "--database names the database to create"},
        MistakeCase{"NoCommand", {}, "no command given"},
        MistakeCase{"AnotherCommand", {"borrar", "--database", "x.db"}, "the only command is create"},
        MistakeCase{"AnUnknownOption", {"create", "--sqlite", "x.db"}, "unknown option --sqlite"},
        MistakeCase{
            "AnUnknownEngine", {"create", "--database", "x", "--engine", "oracle"}, "--engine is sqlite or postgresql"},
        MistakeCase{"PostgresqlWithoutARole",
                    {"create", "--engine", "postgresql", "--database", "x"},
                    "--engine postgresql needs --role"},
        MistakeCase{"AValueForAFlag", {"create", "--database", "x", "--force=yes"}, "--force takes no value"}),
    [](const ::testing::TestParamInfo<MistakeCase> &info) { return std::string(info.param.name); });
