// The host program as a user starts it.

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode;
    QString out, err;
};

HostRun runHost(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZEMBAL_HOST), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

TEST(HostProgram, StartsShowsAndStopsTheModule)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const HostRun r = runHost({QStringLiteral("ADMIN"), QStringLiteral("1"), QStringLiteral("SS"), QStringLiteral("--grab"), png}, offscreen());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);
    EXPECT_GT(picture.height(), 100);
}

TEST(HostProgram, WrongArgumentsPrintTheUsage)
{
    const QStringList cases[] = {
        {"a", "b", "c", "d"},
        {"--audit", "a"},
        {"--permission-position", "x"},
        {"--protocol", "oracle"},
        {"--no-such-option"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const HostRun r = runHost(args, offscreen());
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
