#pragma once
// Names in the dataset engine: field and parameter names compared and split
// as the engine compares them, and the name that starts an error message.

#include <QObject>
#include <QString>
#include <QStringList>

namespace dbnames {

// Without regard to case: ASCII letters folded here, any other character as
// QString compares.
bool SameName(QStringView a, QStringView b);
// "a; b;c" as {"a", "b", "c"}; empty parts are left out.
QStringList SplitNames(const QString &names);
// The owner's objectName, or its class name when it has none; empty without
// an owner.
QString OwnerName(const QObject *owner);
// "<owner's name>: <message>", or the message alone without an owner.
QString WithOwner(const QObject *owner, const QString &message);

}
