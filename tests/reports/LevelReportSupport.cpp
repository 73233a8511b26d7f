#include "LevelReportSupport.h"

#include "report/PreviewWindow.h"

#include <QApplication>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

PdfPrinterScope::PdfPrinterScope(TPrinterOrientation orientation) : file_(dir_.filePath(QStringLiteral("print.pdf")))
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file_);
    Printer().SetPrinter(std::move(printer));
    Printer().SetOrientation(orientation);
}

PdfPrinterScope::~PdfPrinterScope()
{
    Printer().Reset();
}

std::shared_ptr<const PageStore> PreviewPages(const std::function<void()> &open, QImage *shot)
{
    std::shared_ptr<const PageStore> shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *preview = qobject_cast<TQRStandardPreview *>(w);
            if (!preview || !preview->isVisible() || !preview->Executing())
                continue;
            poll.stop();
            shown = preview->Pages();
            if (shot) {
                // The pages and the thumbnails in view draw while events run.
                QTest::qWait(300);
                *shot = preview->grab().toImage();
            }
            preview->close();
            return;
        }
    });
    poll.start();
    open();
    poll.stop();
    return shown;
}

namespace {

struct Item {
    QString text;
    Micro x;
    Micro y;
    const TextStyle *style;
};

// The page's texts in lines, top to bottom: those whose tops lie within 2 mm
// of the line's first (a band's texts may sit at different tops), left to
// right.
std::vector<std::vector<Item>> linesOf(const PageStore &pages, int index)
{
    const Page &page = pages.PageAt(index);
    std::vector<Item> items;
    for (const PageItem &item : page.items)
        if (item.kind == PageItem::Text)
            items.push_back({page.TextOf(item).toString(), item.box.x, item.box.y, &pages.Style(item.ref)});
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.y < b.y; });
    std::vector<std::vector<Item>> lines;
    for (const Item &item : items) {
        if (lines.empty() || item.y - lines.back().front().y > 2000)
            lines.emplace_back();
        lines.back().push_back(item);
    }
    for (auto &line : lines)
        std::stable_sort(line.begin(), line.end(), [](const Item &a, const Item &b) { return a.x < b.x; });
    return lines;
}

QString joined(const std::vector<Item> &line)
{
    QStringList texts;
    for (const Item &item : line)
        texts << item.text;
    return texts.join(u' ');
}

}  // namespace

std::vector<LevelLine> LevelLines(const PageStore &pages)
{
    static const QRegularExpression level(QStringLiteral("^[1-7]$"));
    std::vector<LevelLine> out;
    for (int p = 0; p < pages.PageCount(); ++p)
        for (const auto &line : linesOf(pages, p)) {
            const Item &first = line.front();
            // The level number: Courier at 2.12 mm into the band.
            if (std::abs(first.x - MicroFromMm(12.12)) > 10 || first.style->family != u"Courier"
                || !level.match(first.text).hasMatch())
                continue;
            out.push_back({joined(line), p + 1, line.size() > 2 ? MmFromMicro(line[2].x) : 0});
        }
    return out;
}

QString LineWith(const PageStore &pages, int page, const QString &text)
{
    for (const auto &line : linesOf(pages, page - 1))
        for (const Item &item : line)
            if (item.text == text)
                return joined(line);
    return {};
}

QStringList AllTexts(const PageStore &pages)
{
    QStringList out;
    for (const Page &page : pages.Pages())
        for (const PageItem &item : page.items)
            if (item.kind == PageItem::Text)
                out << page.TextOf(item).toString();
    return out;
}

double NameLeft(int level)
{
    return 10 + 29.63 + 4.233 * (level - 1);
}
