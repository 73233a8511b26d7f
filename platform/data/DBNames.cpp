/*
 * Compares, splits and prefixes names without keeping any state; WithOwner builds on OwnerName,
 * the rest stand alone.
 */
#include "DBNames.h"

namespace dbnames {

bool SameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Bit 0x20 separates the cases: 'A' (0x41) becomes 'a' (0x61). '@' (0x40) and '`' (0x60)
        // also meet under it, so the range test has to limit the match to letters.
        const char16_t lower = x | 0x20;
        if (lower != (y | 0x20) || lower < u'a' || lower > u'z')
            return false;
    }
    return true;
}

QStringList SplitNames(const QString &names)
{
    QStringList out;
    for (const QString &part : names.split(u';'))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

QString OwnerName(const QObject *owner)
{
    if (!owner)
        return QString();
    return owner->objectName().isEmpty() ? QString::fromLatin1(owner->metaObject()->className()) : owner->objectName();
}

QString WithOwner(const QObject *owner, const QString &message)
{
    const QString name = OwnerName(owner);
    return name.isEmpty() ? message : name + QStringLiteral(": ") + message;
}

}
