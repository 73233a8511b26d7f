// Comma text: whatever a text reads as, written out and read again, is the
// same list; and any list of items without NUL characters (the input split at
// NUL bytes, after a first byte 'L') comes back from its comma text as it was.

#include "FuzzSupport.h"

#include "rtl/Classes.h"

namespace {

QString shown(const QStringList &items)
{
    return QStringLiteral("[\"%1\"] (%2 items)").arg(items.join(QStringLiteral("\", \""))).arg(items.size());
}

void roundTrip(const QStringList &items, const QString &origin)
{
    const TStringList list(items);
    const QString text = list.CommaText();
    TStringList back;
    back.SetCommaText(text);
    FUZZ_CHECK(back.Items() == items, QStringLiteral("%1: %2 written as \"%3\" reads back as %4")
                                          .arg(origin, shown(items), text, shown(back.Items())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 0 && data[0] == 'L') {
        QStringList items;
        for (const QByteArray &item :
             QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1).split('\0'))
            items << QString::fromUtf8(item);
        roundTrip(items, QStringLiteral("list"));
        return 0;
    }
    const QString text = FuzzText(data, size);
    TStringList read;
    read.SetCommaText(text);
    roundTrip(read.Items(), QStringLiteral("text \"%1\"").arg(text));
    return 0;
}
