// Reopening a client dataset with parameter values by position.

#include "DataTestSupport.h"
#include "ZembalData/Uxclientdataset.h"
#include "reports/UREPORQ2.h"
#include "rtl/Exceptions.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

struct ParamsCase {
    const char *name;
    QVariantList values;
    // What the three parameters (smallint, smallint, string) travel with.
    QVariantList sent;
    QVector<TFieldType> types;
};

void PrintTo(const ParamsCase &c, std::ostream *os)
{
    *os << c.name;
}

class AbrirConParametros : public testing::TestWithParam<ParamsCase> {};

const QDateTime kMarch(QDate(2024, 3, 2), QTime(8, 30));

TEST_P(AbrirConParametros, SetsParametersByPositionAndReopens)
{
    const ParamsCase &c = GetParam();
    FakeConnection connection;
    connection.server.tables["DtsPNivel1"] = {{{"cod_empr", ftSmallint}}, {{1}}};
    XClientDataSet ds;
    ds.setObjectName("QryNivel1");
    static_cast<TClientDataSet &>(ds).SetRemoteServer(&connection);
    ds.SetProviderName("DtsPNivel1");
    ds.SQL().Add("select cod_empr from gn_osgar where cod_empr = :CODEMPR and cod_arbo = :CODARBO");
    ds.SQL().Add("and ide_arbo = :IDEARBO");
    ds.DefineParams({{"CODEMPR", ftSmallint}, {"CODARBO", ftSmallint}, {"IDEARBO", ftString}});
    ds.Params()[0].SetAsSmallInt(9);
    ds.Params()[1].SetAsSmallInt(8);
    ds.Params()[2].SetAsString("ZZ");
    ds.Open();
    ds.Next();

    TRptReporteMaestro::AbrirConParametros(&ds, c.values);
    EXPECT_TRUE(ds.Active());
    ASSERT_EQ(connection.server.fetches.size(), 2u);  // closed and opened again
    const FetchRequest &r = connection.server.fetches.back();
    ASSERT_EQ(r.params.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.params[i].value, c.sent[i]) << "parameter " << i;
        EXPECT_EQ(r.params[i].type, c.types[i]) << "parameter " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MasterReport, AbrirConParametros,
    testing::Values(
        ParamsCase{"null_5_and_AB", {QVariant(), 5, "AB"}, {9, 5, "AB"}, {ftSmallint, ftSmallint, ftString}},
        ParamsCase{"an_empty_list_only_reopens", {}, {9, 8, "ZZ"}, {ftSmallint, ftSmallint, ftString}},
        ParamsCase{"a_typed_null_and_a_text",
                   {QVariant(QMetaType(QMetaType::Int)), "7", QString()},
                   {9, 7, ""},
                   {ftSmallint, ftSmallint, ftString}},
        ParamsCase{"fewer_values_than_parameters", {3}, {3, 8, "ZZ"}, {ftSmallint, ftSmallint, ftString}},
        ParamsCase{
            "a_date_goes_in_as_a_date_time", {1, 2, kMarch}, {1, 2, kMarch}, {ftSmallint, ftSmallint, ftDateTime}},
        ParamsCase{"a_date_alone_at_midnight",
                   {1, 2, QDate(2024, 3, 2)},
                   {1, 2, QDateTime(QDate(2024, 3, 2), QTime())},
                   {ftSmallint, ftSmallint, ftDateTime}}),
    [](const testing::TestParamInfo<ParamsCase> &info) { return std::string(info.param.name); });

TEST(AbrirConParametrosFailure, AnErrorWhileOpeningLeavesTheDataSetClosed)
{
    FakeConnection connection;
    XClientDataSet ds;
    static_cast<TClientDataSet &>(ds).SetRemoteServer(&connection);
    ds.SetProviderName("DtsPNivel1");
    ds.SQL().Add("select cod_empr from gn_osgar where cod_empr = :CODEMPR");
    ds.DefineParams({{"CODEMPR", ftSmallint}});
    EXPECT_THROW(TRptReporteMaestro::AbrirConParametros(&ds, {1}), EDatabaseError);
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(TRptReporteMaestro::AbrirConParametros(&ds, {"x"}), EConvertError)
        << "a text that is no number for a number parameter";
    EXPECT_FALSE(ds.Active());
}

}  // namespace
