// The host's client dataset and connection over the real server: the chain a
// module dataset goes through, from activation by name to the database.
#include "EngineTests.h"

#include "ZGnOsgarIdentity.h"
#include "ZembalData/Uxclientdataset.h"
#include "ZembalData/Uxdcomconnection.h"
#include "rtl/Exceptions.h"

namespace {

QVector<TFieldDef> gnOsgarFields()
{
    const TProviderFlags key = pfInUpdate | pfInWhere | pfInKey;
    return {
        {.name = "cod_empr", .type = ftSmallint, .providerFlags = key},
        {.name = "rmt_osgar", .type = ftInteger, .providerFlags = key},
        {.name = "cod_arbo", .type = ftSmallint},
        {.name = "ide_arbo", .type = ftFixedChar, .size = 2, .fixedChar = true},
        {.name = "num_nive", .type = ftSmallint},
        {.name = "cod_nive", .type = ftSmallint},
        {.name = "ide_nive", .type = ftInteger},
        {.name = "rmt_ante", .type = ftInteger},
        {.name = "act_usua", .type = ftString, .size = 8},
        {.name = "act_hora", .type = ftDateTime},
        {.name = "act_esta", .type = ftString, .size = 1},
    };
}

void fillNode(XClientDataSet &ds, int company, int number)
{
    ds.FieldByName("cod_empr")->SetAsInteger(company);
    ds.FieldByName("rmt_osgar")->SetAsInteger(number);
    ds.FieldByName("cod_arbo")->SetAsInteger(1);
    ds.FieldByName("ide_arbo")->SetAsString("CC");
    ds.FieldByName("num_nive")->SetAsInteger(1);
    ds.FieldByName("cod_nive")->SetAsInteger(40);
    ds.FieldByName("rmt_ante")->SetAsInteger(0);
    ds.FieldByName("act_usua")->SetAsString("JPEREZ");
    ds.FieldByName("act_hora")->SetAsDateTime(QDateTime(QDate(2024, 6, 3), QTime(8, 15)));
    ds.FieldByName("act_esta")->SetAsString("A");
}

}  // namespace

TEST_P(ServerTest, AClientDatasetPostsAndDeletesThroughTheServer)
{
    TestDatabase db(GetParam());
    XDCOMConnection conn;
    conn.setObjectName("DCOMCnction");
    conn.SetServerName(QString::fromUtf16(ZGNOSGAR_SERVER_NAME));
    conn.SetServerGUID(QString::fromUtf16(ZGNOSGAR_SERVER_GUID));
    conn.SetSignOnSettings(db.signOn());
    conn.Open();

    XClientDataSet ds;
    ds.setObjectName("qryGnferul");
    ds.SetRemoteServer(&conn);
    ds.SetProviderName("DtsPGnferul");
    ds.SetXMainTable("gn_osgar");
    ds.DefineFields(gnOsgarFields());
    ds.SQL().Add("SELECT *");
    ds.SQL().Add("FROM  gn_osgar");
    ds.Open();
    const int rows = ds.RecordCount();
    EXPECT_EQ(rows, db.Count(QStringLiteral("gn_osgar")));

    ds.Append();
    fillNode(ds, 3, 900);
    ds.Post();
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), rows + 1);

    // The same key again: the database refuses it, and neither side changes.
    ds.Append();
    fillNode(ds, 3, 900);
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), rows + 1);
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), rows + 1);

    ASSERT_TRUE(ds.Locate("rmt_osgar", 900));
    ds.Delete();
    EXPECT_EQ(db.Count(QStringLiteral("gn_osgar")), rows);
    EXPECT_EQ(ds.RecordCount(), rows);
}
