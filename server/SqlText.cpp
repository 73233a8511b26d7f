#include "SqlText.h"

#include "SqlTypes.h"
#include "data/SqlParams.h"
#include "rtl/Exceptions.h"

#include <QHash>

BoundStatement BindParams(const QString &text, const QVector<ParamData> &params)
{
    // The first parameter of each name.
    QHash<QString, const ParamData *> byName;
    byName.reserve(params.size());
    for (const ParamData &p : params) {
        const QString key = SqlParamKey(p.name);
        if (!byName.contains(key))
            byName.insert(key, &p);
    }
    BoundStatement bound;
    qsizetype copied = 0;
    for (const SqlParamMarker &m : FindSqlParams(text)) {
        const ParamData *param = byName.value(SqlParamKey(m.name));
        if (!param)
            throw EDatabaseError(QStringLiteral("No value was sent for parameter %1").arg(m.name));
        bool ok = true;
        const QVariant value = ToFieldValue(param->value, param->type, &ok);
        if (!ok)
            throw EDatabaseError(
                QStringLiteral("Parameter %1: \"%2\" does not convert to its type").arg(param->name, param->value.toString()));
        bound.sql += QStringView(text).mid(copied, m.start - copied);
        bound.sql += u'?';
        copied = m.start + m.length;
        bound.values << value;
    }
    bound.sql += QStringView(text).mid(copied);
    return bound;
}
