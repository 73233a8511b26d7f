/*
 * Carries an exception's text and raises EListError for an index outside 0 to count - 1.
 */
#include "rtl/Exceptions.h"

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

Exception::~Exception() = default;

void CheckListIndex(qsizetype index, qsizetype count)
{
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString ExceptionMessage(const std::exception &e)
{
    // Tried first, since Message needs no conversion from the local encoding.
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}
