#pragma once
// What the tests of the level association report share: a PDF file as the
// current printer, the pages a preview shows, and the report's lines read
// back from the page store.

#include "forms/Printers.h"
#include "report/PageStore.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

// The printer object prints into a PDF file of its own, in that orientation,
// until the scope ends.
class PdfPrinterScope {
public:
    explicit PdfPrinterScope(TPrinterOrientation orientation = poLandscape);
    ~PdfPrinterScope();
    PdfPrinterScope(const PdfPrinterScope &) = delete;
    PdfPrinterScope &operator=(const PdfPrinterScope &) = delete;
    const QString &File() const { return file_; }

private:
    QTemporaryDir dir_;
    QString file_;
};

// Runs open, which opens a report's preview, and answers the pages the
// preview showed (nullptr when none showed); the preview is closed as soon as
// it shows, after a picture of it is taken into shot when one is asked for.
std::shared_ptr<const PageStore> PreviewPages(const std::function<void()> &open, QImage *shot = nullptr);

// A level line of the report: "level code name node parent", its page (from
// 1) and where its name begins, in millimetres from the page's left edge.
struct LevelLine {
    QString text;
    int page = 0;
    double nameLeft = 0;
};
std::vector<LevelLine> LevelLines(const PageStore &pages);
// The texts of the page's line that holds text, left to right and joined by
// blanks; empty when the page has no such text.
QString LineWith(const PageStore &pages, int page, const QString &text);
// Every text of every page.
QStringList AllTexts(const PageStore &pages);

// Where a level's names begin on the page: 10 mm of margin, 29.63 mm, and
// 4.233 mm more per level below the first (the report rounds it to 0.01 mm).
double NameLeft(int level);
