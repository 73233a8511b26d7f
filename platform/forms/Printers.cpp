#include "forms/Printers.h"

#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QPageLayout>

namespace {

void releasePrinter()
{
    // The Qt printer goes before the Qt application does.
    Printer().Reset();
}

}  // namespace

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

TPrinter &Printer()
{
    static TPrinter printer;
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(releasePrinter);
        registered = true;
    }
    return printer;
}

QPrinter &TPrinter::Current()
{
    if (!printer_) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw EPrinter(QStringLiteral("There is no default printer currently selected"));
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    return *printer_;
}

bool TPrinter::HasPrinter() const
{
    return printer_ || !QPrinterInfo::defaultPrinter().isNull();
}

QString TPrinter::PrinterName()
{
    return Current().printerName();
}

TPrinterOrientation TPrinter::Orientation()
{
    return Current().pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation orientation)
{
    Current().setPageOrientation(orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TPrinter::SetPrinter(std::unique_ptr<QPrinter> printer)
{
    printer_ = std::move(printer);
}

void TPrinter::SelectPrinter(const QPrinterInfo &info)
{
    if (info.isNull())
        throw EPrinter(QStringLiteral("Printer selected is not valid"));
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void TPrinter::Reset()
{
    printer_.reset();
}
