// The command zgnosgar-db, run as a user runs it.
#include "EngineTests.h"

#include "ZGnOsgarDb.h"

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
    const ToolRun first = zgnosgarDb({QStringLiteral("create"), QStringLiteral("--sqlite"), file, QStringLiteral("--demo")});
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    SignOn s;
    s.protocol = QStringLiteral("SQLITE");
    s.alias = file;
    EXPECT_TRUE(DatabaseExists(s));

    const ToolRun again = zgnosgarDb({QStringLiteral("create"), QStringLiteral("--sqlite"), file});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.contains(QStringLiteral("already exists"))) << again.output.toStdString();

    const ToolRun forced = zgnosgarDb({QStringLiteral("create"), QStringLiteral("--sqlite"), file, QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.output.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("demo.db")});
}

TEST(ZgnosgarDb, NeverTakesAPasswordOnTheCommandLine)
{
    for (const QStringList &args : {QStringList{QStringLiteral("create"), QStringLiteral("--postgresql"),
                                                QStringLiteral("--db"), QStringLiteral("x"), QStringLiteral("--user"),
                                                QStringLiteral("u"), QStringLiteral("--password=Secreto-123")},
                                    QStringList{QStringLiteral("create"), QStringLiteral("--password"),
                                                QStringLiteral("Secreto-123")}}) {
        const ToolRun run = zgnosgarDb(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(run.output.contains(QStringLiteral("Secreto-123"))) << run.output.toStdString();
    }
    EXPECT_EQ(zgnosgarDb({QStringLiteral("create")}).exitCode, 2);
    EXPECT_EQ(zgnosgarDb({QStringLiteral("borrar"), QStringLiteral("--sqlite"), QStringLiteral("x.db")}).exitCode, 2);
}
