#include "reports/UREPORQ2.h"

#include "report/ExportFilters.h"

#include <gtest/gtest.h>

namespace {

QStringList extensions()
{
    QStringList out;
    for (const TQRExportFilter *f : QRExportFilterLibrary().Filters())
        out << f->Extension();
    return out;
}

// Creating the form registers its three export formats, once each and in
// the order of their components; freeing it removes them.
TEST(MasterForm, ItsExportFiltersRegisterTheirFormatsWhileItLives)
{
    const QStringList before = extensions();
    {
        TRptReporteMaestro report(nullptr);
        report.AfterConstruction();
        EXPECT_EQ(extensions(), before + QStringList({"TXT", "HTM", "CSV"}));
        EXPECT_EQ(report.QRCSVFilter1->Separator, u',');
        EXPECT_EQ(report.QRHTMLFilter1->LinkFontName, QStringLiteral("Arial"));
        EXPECT_EQ(report.QRHTMLFilter1->TextEncoding, AnsiEncoding);
    }
    EXPECT_EQ(extensions(), before);
}

TEST(MasterForm, TheReportsSettings)
{
    TRptReporteMaestro form(nullptr);
    form.AfterConstruction();
    const TQuickRep &report = *form.QCKReporte;
    EXPECT_EQ(report.Page().Width(), 215.9);
    EXPECT_EQ(report.Page().Length(), 279.4);
    EXPECT_EQ(report.Page().Orientation, poPortrait);
    EXPECT_EQ(report.Options(), FirstPageHeader | LastPageFooter);
    EXPECT_FALSE(report.PrintIfEmpty());
    EXPECT_EQ(report.DataSet(), nullptr);
    EXPECT_EQ(report.PrinterSettings().Copies, 1);
    EXPECT_EQ(report.PreviewSettings().Zoom, qrZoomToFit);
    EXPECT_EQ(report.PreviewSettings().Width, 500);
    // The band types and heights, in the order the form declares them.
    const std::vector<std::pair<TQRBandType, double>> bands{
        {rbDetail, 6.09}, {rbColumnHeader, 13.23}, {rbPageFooter, 10.85}, {rbPageHeader, 24.61}, {rbSummary, 7.14}};
    ASSERT_EQ(report.Bands().size(), bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(report.Bands()[i]->BandType(), bands[i].first);
        EXPECT_EQ(report.Bands()[i]->Height(), bands[i].second);
    }
    // The run routine binds the audit texts; the form binds none.
    EXPECT_EQ(form.QRDBTxtACT_USUA->DataSet(), nullptr);
    EXPECT_TRUE(form.QRDBTxtACT_USUA->DataField().isEmpty());
    EXPECT_EQ(form.QryEmpresa->Params().Count(), 1);
    EXPECT_EQ(form.QryEmpresa->Params()[0].Name(), QStringLiteral("CODEMPR"));
    EXPECT_EQ(form.QryTemp->Params().Count(), 0);
    // BeforePrint of the master lets every run go ahead.
    EXPECT_NE(form.QCKReporte->Prepare(), nullptr);
}

}  // namespace
