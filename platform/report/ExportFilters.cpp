#include "report/ExportFilters.h"

#include "report/ExportCsv.h"
#include "report/ExportHtml.h"
#include "report/ExportText.h"
#include "report/SaveFile.h"

#include <algorithm>

namespace {

QStringConverter::Encoding encodingOf(TQRTextEncoding)
{
    // The platform's 8-bit encoding is UTF-8 on Linux, whichever is chosen.
    return QStringConverter::Utf8;
}

}  // namespace

TQRExportFilter::~TQRExportFilter() = default;

void TQRExportFilterLibrary::AddFilter(TQRExportFilter *filter)
{
    if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end())
        filters_.push_back(filter);
}

void TQRExportFilterLibrary::RemoveFilter(TQRExportFilter *filter)
{
    std::erase(filters_, filter);
}

std::vector<const TQRExportFilter *> TQRExportFilterLibrary::Filters() const
{
    std::vector<const TQRExportFilter *> result;
    for (const TQRExportFilter *f : filters_)
        if (FilterFor(f->Extension()) == f)
            result.push_back(f);
    return result;
}

const TQRExportFilter *TQRExportFilterLibrary::FilterFor(const QString &extension) const
{
    for (const TQRExportFilter *f : filters_)
        if (f->Extension().compare(extension, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TQRExportFilterLibrary &QRExportFilterLibrary()
{
    static TQRExportFilterLibrary library;
    return library;
}

TQRFilterComponent::TQRFilterComponent(TComponent *owner) : TComponent(owner)
{
    QRExportFilterLibrary().AddFilter(this);
}

TQRFilterComponent::~TQRFilterComponent()
{
    QRExportFilterLibrary().RemoveFilter(this);
}

QString TQRTextFilter::Description() const
{
    return QStringLiteral("Text file");
}

QString TQRTextFilter::Extension() const
{
    return QStringLiteral("TXT");
}

void TQRTextFilter::Export(const PageStore &pages, const QString &fileName) const
{
    SaveFileWhole(fileName, [&](QIODevice &out) { WriteText(pages, out, encodingOf(TextEncoding)); });
}

QString TQRHTMLFilter::Description() const
{
    return QStringLiteral("HTML document");
}

QString TQRHTMLFilter::Extension() const
{
    return QStringLiteral("HTM");
}

void TQRHTMLFilter::Export(const PageStore &pages, const QString &fileName) const
{
    SaveFileWhole(fileName, [&](QIODevice &out) { WriteHtml(pages, out, encodingOf(TextEncoding)); });
}

QString TQRCSVFilter::Description() const
{
    return QStringLiteral("Comma-separated values");
}

QString TQRCSVFilter::Extension() const
{
    return QStringLiteral("CSV");
}

void TQRCSVFilter::Export(const PageStore &pages, const QString &fileName) const
{
    SaveFileWhole(fileName, [&](QIODevice &out) { WriteCsv(pages, out, Separator, encodingOf(TextEncoding)); });
}
