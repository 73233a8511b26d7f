#include "server/SqlText.h"

#include "SqlTypes.h"
#include "data/SqlParams.h"
#include "rtl/Exceptions.h"

#include <QHash>

MarkedStatement MarkStatement(const QString &text)
{
    MarkedStatement marked;
    qsizetype copied = 0;
    for (const SqlParamMarker &m : FindSqlParams(text)) {
        marked.sql += QStringView(text).mid(copied, m.start - copied);
        marked.sql += u'?';
        copied = m.start + m.length;
        marked.names << m.name;
    }
    marked.sql += QStringView(text).mid(copied);
    return marked;
}

BoundStatement BindParams(const MarkedStatement &statement, const QVector<ParamData> &params)
{
    // The first parameter of each name.
    QHash<QString, const ParamData *> byName;
    byName.reserve(params.size());
    for (const ParamData &p : params) {
        const QString key = SqlParamKey(p.name);
        if (!byName.contains(key))
            byName.insert(key, &p);
    }
    BoundStatement bound{statement.sql, {}};
    bound.values.reserve(statement.names.size());
    for (const QString &name : statement.names) {
        const ParamData *param = byName.value(SqlParamKey(name));
        if (!param)
            throw EDatabaseError(QStringLiteral("No value was sent for parameter %1").arg(name));
        bool ok = true;
        const QVariant value = ToFieldValue(param->value, param->type, &ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("Parameter %1: \"%2\" does not convert to its type")
                                     .arg(param->name, param->value.toString()));
        bound.values << value;
    }
    return bound;
}

BoundStatement BindParams(const QString &text, const QVector<ParamData> &params)
{
    return BindParams(MarkStatement(text), params);
}
