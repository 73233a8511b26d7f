#include "DBNames.h"

namespace dbnames {

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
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
