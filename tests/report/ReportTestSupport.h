#pragma once
// What the report tests share: datasets of rows at hand, and the texts of a
// page read back with their boxes in millimetres.

#include "data/DBClient.h"
#include "report/PageStore.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// An open dataset of the rows given (row by row), named name.
std::unique_ptr<TClientDataSet> MemoryDataSet(const QString &name, const QVector<ColumnData> &columns,
                                              const QVector<QVariantList> &rows);

struct PlacedText {
    QString text;
    double left = 0;  // millimetres from the page's top left corner
    double top = 0;
    double width = 0;  // the box
    double height = 0;
    double textWidth = 0;
    TextAlign align = TextAlign::Left;
    bool clipped = false;
    const TextStyle *style = nullptr;
};

// The texts of a page in painting order.
std::vector<PlacedText> TextsOf(const PageStore &store, int page);
// The page's texts alone, in painting order.
QStringList WordsOf(const PageStore &store, int page);
// The first text of the page that reads text.
std::optional<PlacedText> FindText(const PageStore &store, int page, const QString &text);

// --- Output read back with poppler's tools.

// The standard output of a program; the test fails when it cannot run or
// does not end well.
QString RunTool(const QString &program, const QStringList &arguments);

struct PdfWord {
    int page = 0;  // from 0
    QString text;
    double xMin = 0;  // points from the page's top left corner
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

struct PdfPageSize {
    double width = 0;  // points
    double height = 0;
};

// Every page's size and every word with its box (pdftotext -bbox).
std::vector<PdfPageSize> PdfPages(const QString &pdf);
std::vector<PdfWord> PdfWords(const QString &pdf);
// The page's text laid out as it stands (pdftotext -layout).
QString PdfLayoutText(const QString &pdf);
// Page page (from 1) drawn at dpi (pdftoppm).
QImage PdfPageImage(const QString &pdf, int page, int dpi);

// Where the ink of an image lies across, in millimetres, to a fraction of a
// pixel: an edge column that is partly covered counts for its coverage.
struct InkSpan {
    double left = 0;
    double right = 0;
};
InkSpan InkAcross(const QImage &image, qreal pixelsPerMm);

constexpr double kPointsPerMm = 72 / 25.4;

// The PDF holds the store's pages and no more, each on paper of the page's
// size, and each text of a page begins where the page puts it (within 0.1 mm
// across, 0.5 mm down: the PDF's box of a word goes by the font's ascent).
void ExpectPdfShowsStore(const QString &pdf, const PageStore &store);

// The folder where tests keep pictures for people to look at.
QString ArtifactDir();
