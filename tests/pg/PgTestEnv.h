#pragma once
// Where the tests' PostgreSQL server is: the variables ZEMBAL_PG_HOST,
// ZEMBAL_PG_PORT, ZEMBAL_PG_DB, ZEMBAL_PG_USER and ZEMBAL_PG_PASSWORD when
// they are set, otherwise the KEY=VALUE file that pgcluster.sh start wrote:
// the one ZEMBAL_PG_ENV names, or the fixture's of the CTest run that runs
// the test (run-<its parent's pid>/pg.env in ZEMBAL_PG_STATE_DIR, compiled in
// by zembal_add_pg_test). Header only: any test folder can include it.

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include <unistd.h>

struct PgTestServer {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString dataDir;  // the cluster's folder, when the script made it

    // host:port, as a sign-on's server
    QString server() const { return QStringLiteral("%1:%2").arg(host).arg(port); }
};

// Reads a file that pgcluster.sh wrote.
inline std::optional<PgTestServer> PgTestServerFromFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QString, QString> values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)).trimmed(), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    if (!values.contains(QStringLiteral("ZEMBAL_PG_PORT")))
        return std::nullopt;
    PgTestServer s;
    s.host = values.value(QStringLiteral("ZEMBAL_PG_HOST"), QStringLiteral("127.0.0.1"));
    s.port = values.value(QStringLiteral("ZEMBAL_PG_PORT")).toInt();
    s.database = values.value(QStringLiteral("ZEMBAL_PG_DB"));
    s.user = values.value(QStringLiteral("ZEMBAL_PG_USER"));
    s.password = values.value(QStringLiteral("ZEMBAL_PG_PASSWORD"));
    s.dataDir = values.value(QStringLiteral("ZEMBAL_PG_DATA"));
    return s;
}

inline std::optional<PgTestServer> PgTestServerFromEnv()
{
    if (qEnvironmentVariableIsSet("ZEMBAL_PG_PORT")) {
        PgTestServer s;
        s.host = qEnvironmentVariable("ZEMBAL_PG_HOST", QStringLiteral("127.0.0.1"));
        s.port = qEnvironmentVariableIntValue("ZEMBAL_PG_PORT");
        s.database = qEnvironmentVariable("ZEMBAL_PG_DB");
        s.user = qEnvironmentVariable("ZEMBAL_PG_USER");
        s.password = qEnvironmentVariable("ZEMBAL_PG_PASSWORD");
        return s;
    }
#ifdef ZEMBAL_PG_STATE_DIR
    const QString runFile = QStringLiteral(ZEMBAL_PG_STATE_DIR "/run-%1/pg.env").arg(getppid());
    return PgTestServerFromFile(qEnvironmentVariable("ZEMBAL_PG_ENV", runFile));
#else
    return PgTestServerFromFile(qEnvironmentVariable("ZEMBAL_PG_ENV"));
#endif
}

// The cluster script, for a test that starts a server of its own.
inline QString PgClusterScript()
{
#ifdef ZEMBAL_PG_SCRIPT_FILE
    return qEnvironmentVariable("ZEMBAL_PG_SCRIPT", QStringLiteral(ZEMBAL_PG_SCRIPT_FILE));
#else
    return qEnvironmentVariable("ZEMBAL_PG_SCRIPT");
#endif
}
