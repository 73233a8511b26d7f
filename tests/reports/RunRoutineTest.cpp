// The run routine's company code and modes, one table.

#include "ReportTestSupport.h"
#include "ReportsFixture.h"

#include "forms/Printers.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QFile>

namespace {

// What gn_empre holds beside the demo companies 1 (the default), 2 and 3.
enum class Defaults { Demo, Seven, None, SeventyThousand };

struct RunCase {
    const char *name;
    int tag;
    Defaults defaults;
    const char *mode;
    int company;  // the header's
    bool lookup;  // the default company was looked up
    int previews;
    int prints;
};

void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunRoutine : public MasterReportTest, public testing::WithParamInterface<RunCase> {
protected:
    void SetDefaults(Defaults defaults)
    {
        if (defaults == Defaults::Demo)
            return;
        Exec("UPDATE gn_empre SET emp_defa = 'N'");
        if (defaults == Defaults::Seven)
            Exec("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (7, 'Empresa Siete', '7', 'S')");
        if (defaults == Defaults::SeventyThousand) {
            if (db.engine() == Engine::PostgreSQL)
                Exec("ALTER TABLE gn_empre ALTER COLUMN cod_empr TYPE integer");
            Exec("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) "
                 "VALUES (70000, 'Empresa Grande', '70', 'S')");
        }
    }
};

TEST_P(RunRoutine, ResolvesTheCompanyAndRunsTheMode)
{
    const RunCase &c = GetParam();
    SetDefaults(c.defaults);
    Application.Tag = c.tag;
    const QString pdf = PrintToPdf("run.pdf");
    PreviewWatch previews;
    Run(nullptr, false, QString::fromUtf8(c.mode));

    // Both queries on the caller's connection and the scratch provider.
    for (XClientDataSet *ds : {report->QryEmpresa, report->QryTemp}) {
        EXPECT_EQ(ds->RemoteServer(), connection.get());
        EXPECT_EQ(ds->ProviderName(), QStringLiteral("DtsPTemporal"));
    }
    EXPECT_EQ(report->QRLblForFecha->Caption(), FormatSettings.ShortDateFormat);
    EXPECT_EQ(report->QRLblNomUsua->Caption(), QStringLiteral("ADMIN"));
    EXPECT_EQ(report->QRLblNomProg->Caption(), QStringLiteral("GNOSGAR"));

    EXPECT_EQ(report->QryTemp->CommandText().isEmpty(), !c.lookup);
    EXPECT_FALSE(report->QryTemp->Active());
    EXPECT_TRUE(report->QryEmpresa->Active());
    EXPECT_EQ(report->QryEmpresa->CommandText(),
              QStringLiteral(" SELECT NOM_EMPR, NIT_EMPR, BMP_REPO  FROM GN_EMPRE  WHERE COD_EMPR = :CODEMPR \r\n"));
    EXPECT_EQ(report->QryEmpresa->ParamByName("CODEMPR").DataType(), ftInteger);
    EXPECT_EQ(report->QryEmpresa->ParamByName("CODEMPR").AsInteger(), c.company);
    if (c.company == 3 || c.company == 7) {
        EXPECT_EQ(report->QryEmpresa->FieldByName("NOM_EMPR")->AsString(),
                  c.company == 3 ? QStringLiteral("Agroindustrial Santa Rosa S.A.") : QStringLiteral("Empresa Siete"));
    }

    EXPECT_EQ(previews.Shown(), c.previews);
    EXPECT_EQ(QFile::exists(pdf) ? 1 : 0, c.prints);
    if (c.prints) {
        EXPECT_EQ(PdfPages(pdf).size(), 1u);
    }
    EXPECT_TRUE(presenter.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    MasterReport, RunRoutine,
    testing::Values(
        //     name, tag, defaults, mode, company, lookup, previews, prints
        RunCase{"tag_3_previews_company_3", 3, Defaults::Demo, "P", 3, false, 1, 0},
        RunCase{"tag_0_takes_the_default_company_7", 0, Defaults::Seven, "R", 7, true, 0, 1},
        RunCase{"tag_0_without_a_default_company_is_company_0", 0, Defaults::None, "B", 0, true, 0, 1},
        RunCase{"tag_0_and_the_demo_default", 0, Defaults::Demo, "P", 1, true, 1, 0},
        RunCase{"tag_65536_is_company_0_without_the_lookup", 65536, Defaults::Demo, "p", 0, false, 0, 0},
        RunCase{"tag_65535_is_company_minus_1", 65535, Defaults::Demo, "r", -1, false, 0, 0},
        RunCase{"a_default_company_70000_is_company_4464", 0, Defaults::SeventyThousand, "PR", 4464, true, 0, 0},
        RunCase{"an_empty_mode_only_prepares", 1, Defaults::Demo, "", 1, false, 0, 0},
        RunCase{"mode_B_prints_as_R", 2, Defaults::Demo, "B", 2, false, 0, 1},
        RunCase{"mode_R_with_a_blank_does_nothing", 2, Defaults::Demo, "R ", 2, false, 0, 0}),
    [](const testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

// A printing mode of the run routine.
class NoPrinter : public MasterReportTest, public testing::WithParamInterface<const char *> {};

TEST_P(NoPrinter, PrintingPrintsNothingAndSaysNothing)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    Printer().Reset();
    Run(nullptr, false, QString::fromUtf8(GetParam()));
    EXPECT_TRUE(report->QryEmpresa->Active());
    EXPECT_TRUE(presenter.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(MasterReportTest, NoPrinter, testing::Values("R", "B"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string("Mode") + info.param;
                         });

TEST_F(MasterReportTest, AnErrorWhileTheCompanyOpensReachesTheCallerWithWhatWasSetBefore)
{
    Application.Tag = 0;
    connection->SetConnected(false);
    EXPECT_THROW(Run(nullptr, false, "P"), EDatabaseError);
    EXPECT_EQ(report->QRLblNomUsua->Caption(), QStringLiteral("ADMIN"));
    EXPECT_EQ(report->QryEmpresa->ProviderName(), QStringLiteral("DtsPTemporal"));
    EXPECT_FALSE(report->QryTemp->Active());
}

}  // namespace
