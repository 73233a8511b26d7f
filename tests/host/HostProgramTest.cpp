// The host program as a user starts it.

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode;
    QString out, err;
};

HostRun runHost(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZEMBAL_HOST), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Offscreen, with the user's data folder in dataHome.
QProcessEnvironment offscreen(const QString &dataHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return env;
}

int distinctColours(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(line[x]);
    }
    return int(colours.size());
}

} // namespace

TEST(HostProgram, CreatesAFreshDatabaseShowsTheWindowAndStops)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("datos/demo.db"));
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const HostRun r = runHost({QStringLiteral("ADMIN"), QStringLiteral("1"), QStringLiteral("SS"),
                               QStringLiteral("--database"), database, QStringLiteral("--grab"), png},
                              offscreen(dir.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(database).isFile());
    EXPECT_TRUE(r.err.contains(QStringLiteral("created the demo database"))) << r.err.toStdString();

    QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 600);
    EXPECT_GT(picture.height(), 400);
    // A window with its menu, tool bar, logo, lists and status line, not a
    // blank or a flat area.
    EXPECT_GT(distinctColours(picture), 200);

    // The second run finds the database and leaves it as it is.
    const qint64 size = QFileInfo(database).size();
    const HostRun again = runHost({QStringLiteral("--database"), database, QStringLiteral("--grab"), png},
                                  offscreen(dir.path()));
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.err.contains(QStringLiteral("created"))) << again.err.toStdString();
    EXPECT_EQ(QFileInfo(database).size(), size);
}

TEST(HostProgram, TheDefaultDatabaseIsInTheUsersDataFolder)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const HostRun r = runHost({QStringLiteral("--grab"), png}, offscreen(dir.path()));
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
        {"a file that is no database", {"--database", notADatabase}, "zembal-host: the module did not start: "},
    };
    const QString password = QStringLiteral("Clave-Xq71");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = offscreen(dir.path());
        env.insert(QStringLiteral("ZEMBAL_DB_PASSWORD"), password);
        const HostRun r = runHost(c.args, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.told))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(password)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(password));
    }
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
        const HostRun r = runHost(args, offscreen(dir.path()));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("zembal-host: "))) << r.err.toStdString();
    }
}

TEST(HostProgram, SaysSoWithoutADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(v));
    const HostRun r = runHost({}, env);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no display"))) << r.err.toStdString();
}
