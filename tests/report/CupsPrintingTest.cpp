// Printing for real: through the private CUPS server of the fixture, whose
// queue writes every copy of every job it receives to a file of its own.

#include "OrdersReport.h"
#include "ReportTestSupport.h"

#include "forms/Printers.h"
#include "report/PageStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QHash<QString, QString> fixtureValues()
{
    QHash<QString, QString> values;
    QFile file(qEnvironmentVariable("ZEMBAL_CUPS_ENV", QStringLiteral(ZEMBAL_CUPS_ENV_FILE)));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

// The jobs' files once the queue has nothing left to do.
QStringList printedFiles(const QString &out, const QString &queue)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const QString pending = RunTool("lpstat", {"-o", queue});
        if (pending.trimmed().isEmpty() && !QDir(out).entryList({"job-*.pdf"}, QDir::Files).isEmpty())
            break;
        QThread::msleep(100);
    }
    return QDir(out).entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
}

class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        values = fixtureValues();
        if (values.isEmpty())
            FAIL() << "the CUPS fixture wrote nothing to " << ZEMBAL_CUPS_ENV_FILE;
        if (values.contains("ZEMBAL_CUPS_SKIP"))
            GTEST_SKIP() << values.value("ZEMBAL_CUPS_SKIP").toStdString();
        // libcups reads it when it first talks to a server, which is later.
        qputenv("CUPS_SERVER", values.value("ZEMBAL_CUPS_SERVER").toUtf8());
        out = values.value("ZEMBAL_CUPS_OUT");
        for (const QString &f : QDir(out).entryList({"job-*.pdf"}, QDir::Files))
            QFile::remove(QDir(out).filePath(f));
        Printer().Reset();
    }
    void TearDown() override { Printer().Reset(); }

    QHash<QString, QString> values;
    QString out;
};

TEST_F(CupsPrinting, AReportPrintsOnceOnItsPaperWithItsTextsInPlace)
{
    ASSERT_TRUE(Printer().HasPrinter());
    EXPECT_EQ(Printer().PrinterName(), values.value("ZEMBAL_CUPS_QUEUE"));

    OrdersReport r(279.4);
    r.report->Page().PaperWidth = 215.9;
    r.lines->SetData(
        {{{"order_no", ftInteger}, {"item", ftString, 20}}, {QVariantList(70, 100), QVariantList(70, "tornillo")}, 70});
    const auto store = r.report->Prepare();
    ASSERT_EQ(store->PageCount(), 2);
    r.report->PrintPages(*store);

    const QStringList files = printedFiles(out, values.value("ZEMBAL_CUPS_QUEUE"));
    ASSERT_EQ(files.size(), 1) << "one job of one copy: " << files.join(' ').toStdString();
    const QString pdf = QDir(out).filePath(files.front());
    ExpectPdfShowsStore(pdf, *store);

    // The ink of the first page spans what the page's texts and lines span.
    const QImage page = PdfPageImage(pdf, 1, 150);
    ASSERT_FALSE(page.isNull());
    page.save(ArtifactDir() + "/cups-printed-page-1.png");
    double left = 1e9, right = 0;
    for (const PlacedText &t : TextsOf(*store, 0)) {
        left = std::min(left, t.left + (t.align == TextAlign::Right ? t.width - t.textWidth : 0));
        right = std::max(right, t.left + (t.align == TextAlign::Right ? t.width : t.textWidth));
    }
    const InkSpan ink = InkAcross(page, 150 / 25.4);
    EXPECT_NEAR(ink.left, left, 0.5);
    EXPECT_NEAR(ink.right, right, 0.5);
}

}  // namespace
