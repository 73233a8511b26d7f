// A report's picture from the bytes of a field (a company's logo comes from
// the server): they decode to a picture of a natural size between nothing
// and ten metres, or to none, and the same bytes give the same picture again.

#include "FuzzSupport.h"

#include "PrintContext.h"
#include "report/PageStore.h"

#include <QByteArray>
#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    PageStore store;
    QRPrintContext context(store, QString(), QDateTime());
    const int64_t picture = context.PictureOf(bytes);
    if (picture < 0) {
        FUZZ_CHECK(store.Pictures().empty(), QStringLiteral("no picture, yet the store holds one"));
        return 0;
    }
    const PagePicture &p = store.Picture(uint32_t(picture));
    FUZZ_CHECK(!p.image.isNull(), QStringLiteral("a picture without pixels"));
    FUZZ_CHECK(p.width >= 0 && p.width <= 10000000 && p.height >= 0 && p.height <= 10000000,
               QStringLiteral("natural size %1 x %2 micrometres").arg(p.width).arg(p.height));
    FUZZ_CHECK(context.PictureOf(QByteArray(bytes.constData(), bytes.size())) == picture,
               QStringLiteral("the same bytes gave another picture"));
    return 0;
}
