// The host program as a user starts it.

#include "HostTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

TEST(HostProgram, CreatesAFreshDatabaseShowsTheWindowAndStops)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("datos/demo.db"));
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const HostRun r = RunHost({QStringLiteral("ADMIN"), QStringLiteral("1"), QStringLiteral("SS"),
                               QStringLiteral("--database"), database, QStringLiteral("--grab"), png},
                              Offscreen(dir.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(database).isFile());
    EXPECT_TRUE(r.err.contains(QStringLiteral("created the demo database"))) << r.err.toStdString();

    QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 600);
    EXPECT_GT(picture.height(), 400);
    EXPECT_GT(DistinctColours(picture), kRealPictureColours);

    // The second run finds the database and leaves it as it is.
    const qint64 size = QFileInfo(database).size();
    const HostRun again = RunHost({QStringLiteral("--database"), database, QStringLiteral("--grab"), png},
                                  Offscreen(dir.path()));
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.err.contains(QStringLiteral("created"))) << again.err.toStdString();
    EXPECT_EQ(QFileInfo(database).size(), size);
}

TEST(HostProgram, TheDefaultDatabaseIsInTheUsersDataFolder)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const HostRun r = RunHost({QStringLiteral("--grab"), png}, Offscreen(dir.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("zembal-host/demo.db"))).isFile());
    EXPECT_FALSE(QImage(png).isNull());
}

TEST(HostProgram, FailuresOfTheDatabaseAreToldWithoutThePassword)
{
    QTemporaryDir dir;
    const QString notADatabase = dir.filePath(QStringLiteral("texto.db"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    struct Case {
        const char *what;
        QStringList args;
        const char *told;
    };
    const Case cases[] = {
        {"a server that cannot be reached",
         {"--protocol", "postgresql", "--server", "127.0.0.1:1", "--database", "zembal", "--db-user", "zembal"},
         "zembal-host: cannot prepare the database zembal: "},
    };
    const QString password = QStringLiteral("Clave-Xq71");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = Offscreen(dir.path());
        env.insert(QStringLiteral("ZEMBAL_DB_PASSWORD"), password);
        const HostRun r = RunHost(c.args, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.told))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(password)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(password));
    }
}

// The module's own failure while it starts is shown (offscreen: told on the
// standard error, as nobody could answer a box); the window comes all the same.
TEST(HostProgram, AFailedSignOnOfTheModuleIsToldAndTheWindowShows)
{
    QTemporaryDir dir;
    const QString notADatabase = dir.filePath(QStringLiteral("texto.db"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString png = dir.filePath(QStringLiteral("host.png"));
    QProcessEnvironment env = Offscreen(dir.path());
    const QString password = QStringLiteral("Clave-Xq71");
    env.insert(QStringLiteral("ZEMBAL_DB_PASSWORD"), password);
    const HostRun r = RunHost({QStringLiteral("--database"), notADatabase, QStringLiteral("--grab"), png}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("DCOMCnction: "))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(password)) << r.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
}

TEST(HostProgram, WrongArgumentsPrintTheUsage)
{
    QTemporaryDir dir;
    const QStringList cases[] = {
        {"a", "b", "c", "d"},
        {"--audit", "a"},
        {"--permission-position", "x"},
        {"--protocol", "oracle"},
        {"--no-such-option"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const HostRun r = RunHost(args, Offscreen(dir.path()));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("zembal-host: "))) << r.err.toStdString();
    }
}

TEST(HostProgram, SaysSoWithoutADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(v));
    const HostRun r = RunHost({}, env);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no display"))) << r.err.toStdString();
}
