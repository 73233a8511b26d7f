/*
 * Checks XClientDataSet and XDCOMConnection against a FakeAppServer in the same process. The suite
 * registers a factory under a program name and a class identifier; opening a connection runs it
 * with the sign-on settings, and lastServer then points at the server it made, where a test reads
 * what arrived. A dataset reaches the server through its connection, which must be connected
 * before the dataset opens. Other tests cover the SQL text with its parameters, failed sign-ons
 * and late-bound calls.
 */
#include "DataTestSupport.h"
#include "ZembalData/Uxclientdataset.h"

#include <QSignalSpy>

namespace {

const char *const progId = "ZGnOsgarPrueba.Dmr";
const char *const classId = "{6A1F0C2E-3B7D-4E59-9C11-20A4D7E3B901}";
const QString password = "Clave#Secreta";

// Does not own the server: the factory hands that over with the unique_ptr. It is set anew on each
// successful sign-on, so it is only good while that server lives.
FakeAppServer *lastServer = nullptr;

class ZembalData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ServerRegistry::Register(progId, classId, [](const SignOn &s) -> std::unique_ptr<IAppServer> {
            // The reason quotes the given password on purpose, so that the sign-on test can see it
            // taken out of the message.
            if (s.password != password)
                throw EConnectionError(QStringLiteral("FATAL: password authentication failed for user \"%1\" (%2)")
                                           .arg(s.user, s.password));
            if (s.alias == "caido")
                throw std::runtime_error("could not connect to server: Connection refused");
            auto server = std::make_unique<FakeAppServer>();
            server->tables["DtsPNodos"] = nodesTable();
            lastServer = server.get();
            return server;
        });
    }

    XDCOMConnection conn;
    void SetUp() override
    {
        conn.setObjectName("DCOMCnction");
        conn.SetServerName(progId);
        conn.SetServerGUID(classId);
        conn.SetSignOnSettings({"SQLITE", "demo.db", "", "admin", password, "1"});
    }

    SignOn withPassword(const QString &given, const QString &alias = "demo.db")
    {
        return {"SQLITE", alias, "", "admin", given, "1"};
    }
};

TEST_F(ZembalData, SqlAndCommandTextAreOneText)
{
    XClientDataSet ds;
    ds.SQL().Clear();
    ds.SQL().Add("select  cod_empr, cod_arbo,ide_arbo,num_nive,cod_nive,nom_nive");
    ds.SQL().Add("from    gn_nivel");
    ds.SQL().Add("where cod_empr = :cod_empr");
    ds.SQL().Add("and     cod_arbo = :cod_arbo");
    ds.SQL().Add("");
    // Each line ends in a line break, the last one too, so the empty fifth line shows as a second
    // break at the end.
    EXPECT_EQ(ds.CommandText(), "select  cod_empr, cod_arbo,ide_arbo,num_nive,cod_nive,nom_nive\r\nfrom    gn_nivel\r\n"
                                "where cod_empr = :cod_empr\r\nand     cod_arbo = :cod_arbo\r\n\r\n");
    EXPECT_EQ(ds.Params().Count(), 2);
    // Parameter names are found without regard to case: the text has cod_arbo.
    ds.ParamByName("COD_ARBO").SetAsInteger(3);

    ds.SQL()[3] = "and     ide_arbo = :ide_arbo";  // the parameters follow the lines
    EXPECT_EQ(ds.Params()[1].Name(), "ide_arbo");

    ds.SetCommandText(" SELECT COD_EMPR FROM GN_EMPRE WHERE EMP_DEFA = 'S' ");
    ASSERT_EQ(ds.SQL().Count(), 1);
    EXPECT_EQ(ds.CommandText(), " SELECT COD_EMPR FROM GN_EMPRE WHERE EMP_DEFA = 'S' \r\n");
    EXPECT_EQ(ds.Params().Count(), 0);

    // Both kinds of line break split the text. The two in a row after b make one empty line, while
    // the one after c ends the last line and adds none.
    ds.SetCommandText("a\r\nb\n\r\nc\r\n");
    EXPECT_EQ(ds.SQL().Items(), QStringList({"a", "b", "", "c"}));
    ds.SetCommandText(QString());
    EXPECT_EQ(ds.SQL().Count(), 0);
    EXPECT_EQ(ds.CommandText(), QString());
}

TEST_F(ZembalData, ADatasetSendsItsTextAndItsMainTableThroughTheConnection)
{
    conn.SetConnected(true);
    XClientDataSet ds;
    ds.setObjectName("qryGnferul");
    ds.SetRemoteServer(&conn);
    ds.SetProviderName("DtsPNodos");
    ds.SetXMainTable("gn_osgar");
    ds.SQL().Add("SELECT *");
    ds.SQL().Add("FROM  gn_osgar");
    EXPECT_EQ(ds.RemoteServer(), &conn);
    EXPECT_EQ(ds.Company(), 0);
    EXPECT_TRUE(ds.XAuditFields());
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(lastServer->fetches.at(0).commandText, "SELECT *\r\nFROM  gn_osgar\r\n");
    // The deletion reaches the server at once, with no separate call to apply it.
    ds.Delete();
    EXPECT_EQ(lastServer->updates.at(0).mainTable, "gn_osgar");
    EXPECT_EQ(lastServer->updates.at(0).provider, "DtsPNodos");
}

TEST_F(ZembalData, ADatasetOnADisconnectedConnectionRaises)
{
    XClientDataSet ds;
    ds.setObjectName("qryGrafica");
    ds.SetProviderName("DtsPNodos");
    ds.SetRemoteServer(&conn);
    EXPECT_RAISES(ds.Open(), EConnectionError, "qryGrafica", "DCOMCnction", "not connected");
    {
        XDCOMConnection gone;
        // The connection dies at the end of this block with the dataset still set to it; the
        // dataset must then have no server, and opening it gives a different error than a closed
        // connection does.
        ds.SetRemoteServer(&gone);
    }
    EXPECT_EQ(ds.RemoteServer(), nullptr);
    EXPECT_RAISES(ds.Open(), EDatabaseError, "qryGrafica", "No remote server");
}

TEST_F(ZembalData, ConnectingActivatesTheServerByNameOrClassId)
{
    QSignalSpy changed(&conn, &XDCOMConnection::connectedChanged);
    conn.SetConnected(true);
    EXPECT_TRUE(conn.Connected());
    EXPECT_EQ(&conn.GetServer(), lastServer);
    conn.SetConnected(false);
    EXPECT_FALSE(conn.Connected());
    // One signal for connecting and one for disconnecting.
    EXPECT_EQ(changed.count(), 2);

    conn.SetServerName("Otro.Nombre");  // not registered: the class identifier serves
    conn.Open();
    EXPECT_TRUE(conn.Connected());
    conn.Close();

    // With the class identifier gone too, nothing is left to find the server by.
    conn.SetServerGUID(QString());
    EXPECT_RAISES(conn.Open(), EConnectionError, "DCOMCnction", "\"Otro.Nombre\"", "not registered");
    EXPECT_FALSE(conn.Connected());
}

TEST_F(ZembalData, AFailedSignOnNeverShowsThePassword)
{
    conn.SetSignOnSettings(withPassword("Equivocada#99"));
    try {
        conn.Open();
        ADD_FAILURE() << "no exception";
    } catch (const EConnectionError &e) {
        EXPECT_FALSE(e.Message().contains("Equivocada#99"));
        EXPECT_FALSE(e.Message().contains("equivocada#99", Qt::CaseInsensitive));
        EXPECT_TRUE(e.Message().contains(progId));
        EXPECT_TRUE(e.Message().contains("admin"));
    }
    EXPECT_FALSE(conn.Connected());

    // A reason without the password is passed on.
    conn.SetSignOnSettings(withPassword(password, "caido"));
    EXPECT_RAISES(conn.Open(), EConnectionError, "Connection refused", progId);
}

TEST_F(ZembalData, TheServerObjectTakesLateBoundCalls)
{
    EXPECT_RAISES(conn.AppServer(), EConnectionError, "DCOMCnction", "Not connected");
    conn.Open();
    // The arguments come by reference, so what the server writes into places 2 and 4 is what the
    // caller reads back after Call.
    lastServer->invoke = [](const QString &, QVariantList &args) {
        args[2] = "ADMIN";
        args[4] = QVariantList{"\"1 Arbol\",Segundo"};
    };
    XAppServer server = conn.AppServer();
    QVariantList args{QVariantList{"\"ZTroncal\""}, QString("u p 1T"), QString("T"), QString("u"), QVariant()};
    server.Call("BuscarPathProgramaArreglo", args);
    EXPECT_EQ(args[2], QVariant("ADMIN"));
    EXPECT_EQ(args[4].toList().value(0), QVariant("\"1 Arbol\",Segundo"));
    EXPECT_EQ(lastServer->calls.at(0).first, "BuscarPathProgramaArreglo");

    lastServer->invoke = nullptr;
    EXPECT_THROW(server.Call("NoExiste", args), EOleError);
    conn.Close();
    // The server object was taken while the connection was open. It can still be called after
    // Close, but raises.
    EXPECT_THROW(server.Call("BuscarPathProgramaArreglo", args), EConnectionError);
}

}
