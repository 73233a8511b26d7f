// The page file reader on any bytes: it reads a page store or raises
// EReportError, never anything else; a store it reads writes out as a file it
// reads back the same, and the export formats take it.

#include "FuzzSupport.h"

#include "report/ExportCsv.h"
#include "report/ExportHtml.h"
#include "report/ExportText.h"
#include "report/PageFile.h"
#include "rtl/Exceptions.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PageStore store;
    try {
        store = PageStoreFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const EReportError &) {
        return 0;
    }
    const QByteArray written = PageFileBytes(store);
    QByteArray again;
    try {
        again = PageFileBytes(PageStoreFromBytes(written));
    } catch (const EReportError &e) {
        FUZZ_CHECK(false, QStringLiteral("a written store is refused: %1").arg(e.Message()));
    }
    FUZZ_CHECK(again == written,
               QStringLiteral("a store read back writes %1 bytes, not %2").arg(again.size()).arg(written.size()));

    QByteArray exported;
    QBuffer out(&exported);
    out.open(QIODevice::WriteOnly);
    WriteText(store, out, QStringConverter::Utf8);
    WriteCsv(store, out, u',', QStringConverter::Utf8);
    WriteHtml(store, out, QStringConverter::Utf8);
    return 0;
}
