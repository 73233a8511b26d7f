#pragma once
// The master report over the demo database of the engine the test executable
// is built for, and what its tests share: a printer that prints into a PDF
// file, and a watch that closes every preview the report opens.

#include "ModuleFixture.h"
#include "ServerTestSupport.h"

#include "forms/Dialogs.h"
#include "reports/UREPORQ2.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// The demo database: companies 1 (the default, with a logo), 2 (with a logo)
// and 3 (without one), their trees, levels and nodes.
class MasterReportTest : public ::testing::Test {
protected:
    MasterReportTest();
    ~MasterReportTest() override;

    // Runs one statement with '?' values on the database, outside the server.
    void Exec(const QString &sql, const QVariantList &values = {}) const;
    // The tree of company 1, code 1, identifier "CC", as the level report's
    // tree query reads it: one row with its audit columns.
    std::unique_ptr<XClientDataSet> TreeQuery();
    // Printing goes into this file from now on.
    QString PrintToPdf(const QString &name);
    // Runs the routine on the report with the test's connection.
    void Run(TDataSet *dataSet, bool auditoria, const QString &modo);

    TRecordingPresenter presenter;
    TPresenterScope presenterScope{presenter};
    TestDatabase db;
    std::unique_ptr<XDCOMConnection> connection;
    std::unique_ptr<TRptReporteMaestro> report;
    QTemporaryDir dir;
};

// Counts the previews that open while it lives, and closes each at once.
class PreviewWatch {
public:
    PreviewWatch();
    int Shown() const { return shown_; }

private:
    QTimer timer_;
    int shown_ = 0;
};

// Where the engine's name goes in the name of a file the tests keep.
QString EngineTag();
