/*
 * Runs the shared server suite on PostgreSQL and adds tests for that engine: failing sign-ons, a
 * server stopped under an open connection, equal answers from both engines, the database tool, and
 * sessions around failed or abandoned statements. The tests reach the shared server through
 * PgSignOn, and those that need data work in a TestDatabase, which is dropped when it goes out of
 * scope. The test that has to stop a server starts an OwnCluster instead, so the shared one stays
 * up for the others.
 */
#include "EngineTests.h"

#include "PgTestEnv.h"
#include "ZGnOsgarIdentity.h"
#include "rtl/Exceptions.h"
#include "server/SqlSession.h"
#include "server/ZGnOsgarDb.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

ZEMBAL_INSTANTIATE_SERVER_TESTS(Engine::PostgreSQL);

namespace {

std::unique_ptr<IAppServer> activate(const SignOn &s)
{
    return ServerRegistry::Activate(QString::fromUtf16(ZGNOSGAR_SERVER_NAME), s);
}

// The message of the connection error a sign-on raises; fails the test when
// it raises none.
QString signOnError(const SignOn &s)
{
    // An instance that does activate is released at once, as nothing keeps it. Other exception
    // types are not caught here, so they end the test as a failure instead of passing for a
    // sign-on error.
    try {
        activate(s);
    } catch (const EConnectionError &e) {
        return e.Message();
    }
    ADD_FAILURE() << "the sign-on succeeded";
    return {};
}

// The companies, as the host's master form asks for them.
DataPacket companies(IAppServer &server)
{
    FetchRequest request;
    request.provider = QStringLiteral("DtsPTemporal");
    request.commandText =
        Lines({u" SELECT COD_EMPR, NOM_EMPR, NIT_EMPR, EMP_DEFA ", u" FROM GN_EMPRE ", u" ORDER BY COD_EMPR "});
    return server.GetRecords(request);
}

// A PostgreSQL server of the test's own, for the faults that stop it.
class OwnCluster {
public:
    // The start has to come first, because pg.env is read from the state folder handed to the
    // script. A failed start is recorded but does not end the test, so a caller checks server()
    // before using it.
    OwnCluster()
    {
        run(QStringLiteral("start"));
        server_ = PgTestServerFromFile(state_.filePath(QStringLiteral("pg.env")));
    }
    // The body runs before the members are destroyed, so the state folder still exists while the
    // script works. A test that has called stop() runs the action twice, so it must also succeed
    // on a server that is already down.
    ~OwnCluster() { run(QStringLiteral("stop")); }
    const std::optional<PgTestServer> &server() const { return server_; }
    void stop() { run(QStringLiteral("stop")); }

private:
    void run(const QString &action)
    {
        QProcess p;
        // With the error stream merged in, readAll below shows everything the script printed. The
        // script gets two minutes (120000 ms).
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {PgClusterScript(), action, state_.path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            ADD_FAILURE() << "pgcluster.sh " << action.toStdString() << ": " << p.readAll().toStdString();
    }
    QTemporaryDir state_;
    std::optional<PgTestServer> server_;
};

}  // namespace

TEST(PgSignOn, AWrongPasswordIsAClearErrorWithoutThePassword)
{
    LogRecorder log;
    SignOn s = PgSignOn();
    const QString right = s.password;
    // The wrong password starts with a fixed text and ends in the first four characters of the
    // right one: abcdefgh gives Clave-Equivocada-abcd. The right one must not be empty, since any
    // message contains the empty text.
    s.password = QStringLiteral("Clave-Equivocada-%1").arg(right.left(4));
    const QString message = signOnError(s);
    EXPECT_TRUE(message.contains(s.alias)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("password authentication failed"))) << message.toStdString();
    EXPECT_FALSE(message.contains(s.password));
    EXPECT_FALSE(message.contains(right));
    EXPECT_FALSE(log.contains(s.password));
}

TEST(PgSignOn, AServerThatIsDownIsAClearError)
{
    // A port that nothing listens on: taken from the system, then given back.
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    // The zeroed address asks for port 0, which lets the system pick a free one, and getsockname
    // then tells which. The socket is bound but never listens, so once it is closed a connection
    // to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    close(sock);

    SignOn s = PgSignOn();
    s.server = QStringLiteral("127.0.0.1:%1").arg(port);
    const QString message = signOnError(s);
    EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1:%1").arg(port))) << message.toStdString();
    EXPECT_FALSE(message.contains(s.password));
}

TEST(PgSignOn, AMissingDatabaseOrABadServerTextIsAnError)
{
    SignOn missing = PgSignOn();
    missing.alias = QStringLiteral("no_existe_esta_base");
    EXPECT_FALSE(signOnError(missing).contains(missing.password));
    // The failed sign-on must not have created the database, and asking for a missing one answers
    // false instead of raising.
    EXPECT_FALSE(DatabaseExists(missing));

    SignOn badPort = PgSignOn();
    badPort.server = QStringLiteral("127.0.0.1:puerto");
    EXPECT_THROW(activate(badPort), EConnectionError);
}

TEST(PgSignOn, AServerStoppedUnderAnOpenConnectionGivesErrors)
{
    OwnCluster cluster;
    ASSERT_TRUE(cluster.server());
    SignOn s;
    s.protocol = QStringLiteral("POSTGRESQL");
    s.alias = QStringLiteral("detenida");
    s.server = cluster.server()->server();
    s.user = cluster.server()->user;
    s.password = cluster.server()->password;
    CreateDatabase(s, true);
    std::unique_ptr<IAppServer> server = activate(s);
    // A fetch that works before the stop shows that the errors below come from the stopped server
    // and not from the sign-on or the request.
    EXPECT_GT(companies(*server).rowCount, 0);

    cluster.stop();

    // The very first call meets a connection that broke without notice; the calls after it, and
    // the whole second round, meet one that has already failed. All of them must raise
    // EConnectionError.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            companies(*server);
            ADD_FAILURE() << "the fetch answered";
        } catch (const EConnectionError &e) {
            EXPECT_TRUE(e.Message().contains(s.alias)) << e.what();
        }
        UpdateRequest remove;
        remove.provider = QStringLiteral("DtsPGnferul");
        remove.kind = UpdateKind::Delete;
        FieldUpdate empresa;
        empresa.name = QStringLiteral("cod_empr");
        empresa.oldValue = 1;
        FieldUpdate numero;
        numero.name = QStringLiteral("rmt_osgar");
        numero.oldValue = 1;
        remove.fields = {empresa, numero};
        EXPECT_THROW(server->ApplyUpdate(remove), EConnectionError);
        QVariantList args{QVariantList{QStringLiteral("\"ZTroncal\"")}, QStringLiteral("U P 1"), QString(), QString(),
                          QVariant()};
        EXPECT_THROW(server->Invoke(QStringLiteral("BuscarPathProgramaArreglo"), args), EConnectionError);
    }
    // The instance is released while its server is gone, which must not raise; a new sign-on then
    // fails like the calls did.
    server.reset();
    EXPECT_THROW(activate(s), EConnectionError);
}

TEST(PgEngine, BothEnginesAnswerTheSameTextsAlike)
{
    TestDatabase lite(Engine::SQLite);
    TestDatabase pg(Engine::PostgreSQL);
    for (const QString &table : {QStringLiteral("gn_empre"), QStringLiteral("gn_arbol"), QStringLiteral("gn_nivel"),
                                 QStringLiteral("gn_osgar"), QStringLiteral("gn_progr")}) {
        SCOPED_TRACE(table.toStdString());
        const DataPacket x = lite.Select(QStringLiteral("SELECT * FROM %1").arg(table));
        const DataPacket y = pg.Select(QStringLiteral("SELECT * FROM %1").arg(table));
        // This one is fatal because the loop indexes the columns of y by the count of x. Names are
        // compared in lower case, so a difference in case alone is accepted.
        ASSERT_EQ(x.columns.size(), y.columns.size());
        for (int c = 0; c < x.columns.size(); ++c) {
            EXPECT_EQ(x.columns[c].name.toLower(), y.columns[c].name.toLower());
            EXPECT_EQ(x.columns[c].type, y.columns[c].type) << x.columns[c].name.toStdString();
            EXPECT_EQ(x.columns[c].size, y.columns[c].size) << x.columns[c].name.toStdString();
        }
        // The statement has no ORDER BY, so the rows are sorted before comparing. The types count
        // too: 5 read as an int and 5 read as a qlonglong give int:5 and qlonglong:5, which
        // differ.
        EXPECT_EQ(SortedRows(x, CellText::WithTypes), SortedRows(y, CellText::WithTypes));
    }
}

TEST(PgEngine, ZgnosgarDbCreatesADatabaseWithThePasswordFromTheEnvironment)
{
    const SignOn s = PgSignOn();
    SignOn made = s;
    made.alias = QStringLiteral("zgt_herramienta_%1").arg(getpid());
    const qsizetype colon = s.server.lastIndexOf(u':');
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEMBAL_DB_PASSWORD"), s.password);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With the null device as input, a tool that asked for the password would read an end of file
    // instead of waiting for someone to type.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(ZGNOSGAR_DB_TOOL),
            {QStringLiteral("create"), QStringLiteral("--engine"), QStringLiteral("postgresql"),
             QStringLiteral("--database"), made.alias, QStringLiteral("--host"), s.server.left(colon),
             QStringLiteral("--port"), s.server.mid(colon + 1), QStringLiteral("--role"), s.user,
             QStringLiteral("--demo")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(p.readAll());
    // Not fatal, so the database is still dropped below when the tool reports a failure after
    // creating it.
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(s.password));
    EXPECT_TRUE(DatabaseExists(made));
    DropPgDatabase(made);
    EXPECT_FALSE(DatabaseExists(made));
}

TEST(PgSession, NothingWritesOutsideATransactionAndAReadingStatementCannotChangeThat)
{
    TestDatabase db(Engine::PostgreSQL);
    const int nodes = db.Count(QStringLiteral("gn_osgar"));
    SqlSession session(db.signOn(), SqlSession::Open::Existing);
    session.ReadOnlyOutsideTransactions();
    const QString remove = QStringLiteral("DELETE FROM gn_osgar WHERE cod_empr = ?");
    EXPECT_THROW(session.Execute(remove, {1}), EDatabaseError);
    // The last argument, false, makes each setting last for the session and not just the current
    // transaction. The first would loosen the transactions that follow, the second the one in
    // progress.
    for (const char *undo : {"SELECT set_config('default_transaction_read_only', 'off', false)",
                             "SELECT set_config('transaction_read_only', 'off', false)"}) {
        SCOPED_TRACE(undo);
        try {
            session.Select(QString::fromLatin1(undo));
        } catch (const EDatabaseError &) {
            // Refused inside the read-only transaction: as good.
        }
        EXPECT_THROW(session.Execute(remove, {1}), EDatabaseError);
    }
    // Count asks through a session of its own, so it would see rows missing only if a deletion had
    // really been committed.
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), nodes);

    // A change in a transaction of its own goes through.
    SqlTransaction transaction(session);
    // The column is set to itself, which changes no data but still counts the one matching row.
    EXPECT_EQ(session.Execute(QStringLiteral("UPDATE gn_empre SET nit_empr = nit_empr WHERE cod_empr = ?"), {1}), 1);
    transaction.Commit();
}

TEST(PgSession, AFailedStatementLeavesNoPreparedStatementAndNoWarning)
{
    TestDatabase db(Engine::PostgreSQL);
    LogRecorder log;
    SqlSession session(db.signOn(), SqlSession::Open::Existing);
    for (int i = 0; i < 3; ++i) {
        // The divisor is a count minus itself, 1 - 1 = 0, known only when the statement runs. So
        // the text prepares well and fails in execution, when there is a prepared statement to
        // clean up.
        EXPECT_THROW(
            session.Select(QStringLiteral("SELECT 1 / (count(*) - count(*)) FROM gn_empre WHERE cod_empr = ?"), {1}),
            EDatabaseError);
        // The transaction goes out of scope without a Commit. PostgreSQL refuses further
        // statements in a failed transaction until it is rolled back, so the count after the loop
        // can answer only if the session got out of it.
        SqlTransaction transaction(session);
        EXPECT_THROW(session.Execute(QStringLiteral("INSERT INTO gn_empre (cod_empr, nom_empr) VALUES (?, ?)"),
                                     {1, QStringLiteral("repetida")}),
                     EDatabaseError);
    }
    // The view lists the prepared statements of the asking session alone, so the question has to
    // go through this session; Count would open a new one and prove nothing.
    EXPECT_EQ(session.Select(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).values[0].value(0).toInt(),
              0);
    EXPECT_EQ(log.messages(), QStringList());
}

// A client that dies in the middle of a statement does not leave its backend
// running: the server notices within a second or two.
TEST(PgSession, AStatementEndsWhenItsCallerGoesAway)
{
    TestDatabase db(Engine::PostgreSQL, false);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            SqlLimits patient;
            // The limit of 120 seconds is longer than the sleep of 60, so the session's own limit
            // cannot be what ends the statement.
            patient.statementSeconds = 120;
            SqlSession session(db.signOn(), SqlSession::Open::Existing, patient);
            session.Select(QStringLiteral("SELECT pg_sleep(60)"));
        } catch (...) {
        }
        // The child leaves without unwinding: returning from the test would run its copy of the
        // destructor of db and drop the database the parent still uses. The catch above keeps
        // exceptions from getting past this line.
        _exit(0);
    }
    SqlSession watcher(db.signOn(), SqlSession::Open::Existing);
    // Counts the other backends of this test's database that are inside pg_sleep, so sleepers
    // elsewhere on the server do not disturb the result.
    const auto sleeping = [&] {
        return watcher
            .Select(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                   "AND wait_event = 'PgSleep' AND pid <> pg_backend_pid()"))
            .values[0]
            .value(0)
            .toInt();
    };
    // Polls up to 100 times, 100 ms apart, so for about ten seconds plus the queries. The count is
    // asked once more at the end, so a timeout reports what was really there.
    const auto waitFor = [&](int count) {
        for (int i = 0; i < 100 && sleeping() != count; ++i)
            usleep(100000);
        return sleeping();
    };
    EXPECT_EQ(waitFor(1), 1);
    // SIGKILL gives the client no chance to cancel the statement or say goodbye. The two waits
    // together stay well under the 60 seconds after which the sleep would end by itself.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(waitFor(0), 0) << "the backend went on after its client died";
}
