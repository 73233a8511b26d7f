// The host program over PostgreSQL: the tests' server, a database of the
// test's own.

#include "HostTestSupport.h"
#include "PgTestEnv.h"
#include "ServerTestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

// Runs the program twice with the same arguments, first with a wrong password and then with the
// right one. The second run reports that it created the database, so the refused run had left none
// behind.
TEST(HostProgramPg, CreatesTheDatabaseOnTheServerAndShowsTheWindow)
{
    const std::optional<PgTestServer> pg = PgTestServerFromEnv();
    ASSERT_TRUE(pg);
    // The random number is written as eight hexadecimal digits padded with zeros, so 255 would
    // give zembal_host_000000ff; runs that share a server are then unlikely to collide.
    const QString database =
        QStringLiteral("zembal_host_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    const SignOn signOn{QStringLiteral("POSTGRESQL"), database, pg->server(), pg->user, pg->password, {}};
    // Drops the database when the test leaves by any return, a failed ASSERT included. It refers
    // to signOn, which must therefore be declared before it.
    struct Drop {
        const SignOn &signOn;
        ~Drop() { DropPgDatabase(signOn); }
    } drop{signOn};

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const QStringList args = {QStringLiteral("ADMIN"),
                              QStringLiteral("2"),
                              QStringLiteral("SS"),
                              QStringLiteral("--engine"),
                              QStringLiteral("postgresql"),
                              QStringLiteral("--host"),
                              pg->host,
                              QStringLiteral("--port"),
                              QString::number(pg->port),
                              QStringLiteral("--database"),
                              database,
                              QStringLiteral("--role"),
                              pg->user,
                              QStringLiteral("--grab"),
                              png};
    QProcessEnvironment env = Offscreen(dir.path());

    // A wrong password is refused, and neither password is told.
    const QString wrong = QStringLiteral("no-") + pg->password;
    // The password travels in the environment and is not among the arguments.
    env.insert(QStringLiteral("ZEMBAL_DB_PASSWORD"), wrong);
    const HostRun refused = RunHost(args, env);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("zembal-host: cannot prepare the database")))
        << refused.err.toStdString();
    // The wrong password is "no-" followed by the right one, so this single search would find
    // either of them in the output.
    EXPECT_FALSE(refused.err.contains(pg->password)) << refused.err.toStdString();

    env.insert(QStringLiteral("ZEMBAL_DB_PASSWORD"), pg->password);
    const HostRun r = RunHost(args, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("created the demo database ") + database)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(pg->password)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(pg->password));
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(DistinctColours(picture), kRealPictureColours);
}
