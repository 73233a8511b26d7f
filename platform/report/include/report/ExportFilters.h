#pragma once
// The export formats of the reports and the library that lists them.
//
// A format turns the pages of a page store into a file of its kind. The
// filter components (TQRTextFilter, TQRHTMLFilter, TQRCSVFilter) are the
// formats: a report form owns one of each, and each registers itself with the
// library when it is created and removes itself when it is freed. The
// preview's save dialog offers the library's formats in the order their
// components were created.

#include "forms/Application.h"
#include "report/PageStore.h"

#include <QString>
#include <vector>

// The character encoding of an exported file. Both are the platform's 8-bit
// encoding, which is UTF-8 on Linux.
enum TQRTextEncoding { DefaultEncoding, AnsiEncoding };

class TQRExportFilter {
public:
    virtual ~TQRExportFilter();

    // What the save dialog calls the format ("Text file").
    virtual QString Description() const = 0;
    // The file name extension the format claims, without the dot ("TXT").
    virtual QString Extension() const = 0;
    // Writes the pages to the file. The file is replaced only once it is
    // written whole; raises EReportError with the system's reason when it
    // cannot be written.
    virtual void Export(const PageStore &pages, const QString &fileName) const = 0;
};

// The formats that can be exported to, one entry per extension, in the order
// their components registered. A second component of a format already listed
// stands in for the first once that one is freed.
class TQRExportFilterLibrary {
public:
    void AddFilter(TQRExportFilter *filter);
    void RemoveFilter(TQRExportFilter *filter);

    // One format per extension, in registration order.
    std::vector<const TQRExportFilter *> Filters() const;
    // The format that claims the extension (without the dot, any case);
    // nullptr when none does.
    const TQRExportFilter *FilterFor(const QString &extension) const;

private:
    std::vector<TQRExportFilter *> filters_;
};

// The one library of the process.
TQRExportFilterLibrary &QRExportFilterLibrary();

// A filter component: a format that is in the library while it exists.
class TQRFilterComponent : public TComponent, public TQRExportFilter {
public:
    explicit TQRFilterComponent(TComponent *owner);
    ~TQRFilterComponent() override;
};

// Plain text: the pages' texts at character columns, pages separated by a
// form feed.
class TQRTextFilter : public TQRFilterComponent {
public:
    explicit TQRTextFilter(TComponent *owner = nullptr) : TQRFilterComponent(owner) {}

    QString Description() const override;
    QString Extension() const override;
    void Export(const PageStore &pages, const QString &fileName) const override;

    TQRTextEncoding TextEncoding = DefaultEncoding;
};

// One HTML document for the whole report, each page a block of positioned
// texts. The page-link settings belong to documents split into one file per
// page, which this export does not write: they are kept as the form sets them.
class TQRHTMLFilter : public TQRFilterComponent {
public:
    explicit TQRHTMLFilter(TComponent *owner = nullptr) : TQRFilterComponent(owner) {}

    QString Description() const override;
    QString Extension() const override;
    void Export(const PageStore &pages, const QString &fileName) const override;

    bool MultiPage = false;
    bool PageLinks = false;
    int FinalPage = 0;
    bool FirstLastLinks = false;
    bool Concat = false;
    int ConcatCount = 1;
    int LinkFontSize = 12;
    QString LinkFontName = QStringLiteral("Arial");
    TQRTextEncoding TextEncoding = AnsiEncoding;
};

// Comma-separated values: one record per printed line, one field per column
// of the layout.
class TQRCSVFilter : public TQRFilterComponent {
public:
    explicit TQRCSVFilter(TComponent *owner = nullptr) : TQRFilterComponent(owner) {}

    QString Description() const override;
    QString Extension() const override;
    void Export(const PageStore &pages, const QString &fileName) const override;

    QChar Separator = u',';
    TQRTextEncoding TextEncoding = DefaultEncoding;
};
