#include "ReportTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

std::unique_ptr<TClientDataSet> MemoryDataSet(const QString &name, const QVector<ColumnData> &columns,
                                              const QVector<QVariantList> &rows)
{
    DataPacket packet;
    packet.columns = columns;
    QVector<QVariantList> values(columns.size());
    for (const QVariantList &row : rows)
        for (int c = 0; c < columns.size(); ++c)
            values[c].append(row.value(c));
    packet.SetValues(values);
    packet.rowCount = int(rows.size());
    auto ds = std::make_unique<TClientDataSet>();
    ds->setObjectName(name);
    ds->SetData(std::move(packet));
    return ds;
}

std::vector<PlacedText> TextsOf(const PageStore &store, int page)
{
    std::vector<PlacedText> out;
    const Page &p = store.PageAt(page);
    for (const PageItem &item : p.items) {
        if (item.kind != PageItem::Text)
            continue;
        out.push_back({p.TextOf(item).toString(), MmFromMicro(item.box.x), MmFromMicro(item.box.y),
                       MmFromMicro(item.box.width), MmFromMicro(item.box.height), MmFromMicro(item.extent),
                       item.Align(), bool(item.flags & TextClip), &store.Style(item.ref)});
    }
    return out;
}

QStringList WordsOf(const PageStore &store, int page)
{
    QStringList out;
    for (const PlacedText &t : TextsOf(store, page))
        out << t.text;
    return out;
}

std::optional<PlacedText> FindText(const PageStore &store, int page, const QString &text)
{
    for (const PlacedText &t : TextsOf(store, page))
        if (t.text == text)
            return t;
    return std::nullopt;
}

QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

double attribute(const QString &tag, const char *name)
{
    const QRegularExpression re(QStringLiteral("%1=\"([-0-9.]+)\"").arg(QString::fromUtf8(name)));
    return re.match(tag).captured(1).toDouble();
}

}  // namespace

std::vector<PdfPageSize> PdfPages(const QString &pdf)
{
    std::vector<PdfPageSize> pages;
    const QRegularExpression re(QStringLiteral("<page [^>]*>"));
    for (const auto &m : re.globalMatch(RunTool("pdftotext", {"-bbox", pdf, "-"})))
        pages.push_back({attribute(m.captured(0), "width"), attribute(m.captured(0), "height")});
    return pages;
}

std::vector<PdfWord> PdfWords(const QString &pdf)
{
    std::vector<PdfWord> words;
    int page = -1;
    const QRegularExpression re(QStringLiteral("<page |<word ([^>]*)>([^<]*)</word>"));
    for (const auto &m : re.globalMatch(RunTool("pdftotext", {"-bbox", pdf, "-"}))) {
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(2);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        const QString a = m.captured(1);
        words.push_back(
            {page, text, attribute(a, "xMin"), attribute(a, "yMin"), attribute(a, "xMax"), attribute(a, "yMax")});
    }
    return words;
}

QString PdfLayoutText(const QString &pdf)
{
    return RunTool("pdftotext", {"-layout", pdf, "-"});
}

QImage PdfPageImage(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("page");
    RunTool("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                         "-singlefile", pdf, base});
    return QImage(base + ".png");
}

InkSpan InkAcross(const QImage &image, qreal pixelsPerMm)
{
    std::vector<double> coverage(size_t(image.width()), 0.0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coverage[size_t(x)] = std::max(coverage[size_t(x)], (255 - qGray(image.pixel(x, y))) / 255.0);
    const double threshold = 0.02;
    int left = 0, right = image.width() - 1;
    while (left < image.width() && coverage[size_t(left)] < threshold)
        ++left;
    while (right >= 0 && coverage[size_t(right)] < threshold)
        --right;
    if (left > right)
        return {};
    return {(left + 1 - coverage[size_t(left)]) / pixelsPerMm, (right + coverage[size_t(right)]) / pixelsPerMm};
}

void ExpectPdfShowsStore(const QString &pdf, const PageStore &store)
{
    const std::vector<PdfPageSize> pages = PdfPages(pdf);
    ASSERT_EQ(int(pages.size()), store.PageCount());
    const std::vector<PdfWord> words = PdfWords(pdf);
    for (int p = 0; p < store.PageCount(); ++p) {
        EXPECT_NEAR(pages[size_t(p)].width / kPointsPerMm, MmFromMicro(store.PageAt(p).width), 0.2);
        EXPECT_NEAR(pages[size_t(p)].height / kPointsPerMm, MmFromMicro(store.PageAt(p).height), 0.2);
        for (const PlacedText &t : TextsOf(store, p)) {
            if (t.text.isEmpty() || t.text.front().isSpace())
                continue;
            const QString first = t.text.section(QLatin1Char(' '), 0, 0);
            double left = t.left;
            if (t.align == TextAlign::Right)
                left = t.left + t.width - t.textWidth;
            else if (t.align == TextAlign::Center)
                left = t.left + (t.width - t.textWidth) / 2;
            const bool found = std::any_of(words.begin(), words.end(), [&](const PdfWord &w) {
                return w.page == p && w.text == first && std::abs(w.xMin / kPointsPerMm - left) < 0.1
                       && std::abs(w.yMin / kPointsPerMm - t.top) < 0.5;
            });
            EXPECT_TRUE(found) << "page " << p + 1 << ": '" << t.text.toStdString() << "' at " << left << ", " << t.top
                               << " mm";
        }
    }
}

QString ArtifactDir()
{
    const QString dir = QDir(QStringLiteral(ZEMBAL_ARTIFACT_DIR)).absolutePath();
    QDir().mkpath(dir);
    return dir;
}
