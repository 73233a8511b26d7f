#include "report/Printing.h"

#include "report/PageRenderer.h"
#include "rtl/Exceptions.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {

QPageLayout layoutOf(const Page &page)
{
    const bool landscape = page.width > page.height;
    const QSizeF upright(MmFromMicro(landscape ? page.height : page.width),
                         MmFromMicro(landscape ? page.width : page.height));
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void setPaperSource(QPrinter &printer, TQRBin bin)
{
    switch (bin) {
    case TQRBin::First:
        return;
    case TQRBin::Upper:
        printer.setPaperSource(QPrinter::Upper);
        return;
    case TQRBin::Lower:
        printer.setPaperSource(QPrinter::Lower);
        return;
    case TQRBin::Manual:
        printer.setPaperSource(QPrinter::Manual);
        return;
    case TQRBin::Auto:
        printer.setPaperSource(QPrinter::Auto);
        return;
    }
}

}  // namespace

int PrintPageStore(const PageStore &store, QPrinter &printer, const TQRPrinterSettings &settings,
                   const TQRPrintProgress &progress)
{
    const int first = settings.FirstPage > 0 ? settings.FirstPage - 1 : 0;
    const int last = settings.LastPage > 0 ? std::min(settings.LastPage, store.PageCount()) - 1 : store.PageCount() - 1;
    if (first > last)
        return 0;

    printer.setDocName(store.title);
    printer.setCopyCount(std::max(1, settings.Copies));
    printer.setDuplex(settings.Duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    setPaperSource(printer, settings.OutputBin);
    printer.setFullPage(true);
    QPageLayout layout = layoutOf(store.PageAt(first));
    printer.setPageLayout(layout);

    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinter(QStringLiteral("Printing could not start on printer %1").arg(printer.printerName()));
    int printed = 0;
    for (int i = first; i <= last; ++i) {
        if (progress && !progress(i - first + 1, last - first + 1)) {
            printer.abort();
            break;
        }
        if (i > first) {
            const QPageLayout next = layoutOf(store.PageAt(i));
            if (!next.isEquivalentTo(layout)) {
                printer.setPageLayout(next);
                layout = next;
            }
            printer.newPage();
        }
        PaintPage(painter, store, i, printer.resolution() / 25.4);
        ++printed;
    }
    painter.end();
    return printed;
}
