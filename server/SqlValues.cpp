#include "server/SqlValues.h"

#include "rtl/Exceptions.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

QVariant Bindable(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QDateTime || value.isNull())
        return value;
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return QLocale::c().toString(dt.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

bool BoundAsNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(value.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(value.constData())->isNull();
    case QMetaType::QUuid:
        return static_cast<const QUuid *>(value.constData())->isNull();
    default:
        return false;
    }
}

namespace {

qint64 positiveSetting(const char *name, qint64 fallback)
{
    if (!qEnvironmentVariableIsSet(name))
        return fallback;
    const QString text = qEnvironmentVariable(name).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value <= 0 || value > 1000000)
        throw EConnectionError(QStringLiteral("The setting %1 must be a whole number from 1 to 1000000, not \"%2\"")
                                   .arg(QLatin1String(name), text));
    return value;
}

}  // namespace

SqlLimits SqlLimits::FromEnvironment()
{
    SqlLimits limits;
    limits.statementSeconds = int(positiveSetting("ZGNOSGAR_STATEMENT_TIMEOUT", limits.statementSeconds));
    limits.answerBytes = positiveSetting("ZGNOSGAR_ANSWER_LIMIT_MB", limits.answerBytes >> 20) << 20;
    return limits;
}

QString SqlLimits::TimeExceeded() const
{
    return QStringLiteral("The statement ran longer than the limit of %1 s and was cancelled "
                          "(setting ZGNOSGAR_STATEMENT_TIMEOUT)")
        .arg(statementSeconds);
}

QString SqlLimits::AnswerExceeded() const
{
    return QStringLiteral("The answer grew larger than the limit of %1 MB and was cancelled "
                          "(setting ZGNOSGAR_ANSWER_LIMIT_MB)")
        .arg(QLocale::c().toString(double(answerBytes) / (1 << 20), 'g', 6));
}
