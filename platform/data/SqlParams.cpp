#include "data/SqlParams.h"

#include <QSet>
#include <QStringList>

namespace {
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}
}

QVector<SqlParamMarker> FindSqlParams(const QString &text)
{
    QVector<SqlParamMarker> markers;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = text.indexOf(c, i + 1);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (c == u':') {
            if (i + 1 < n && text[i + 1] == u':') {
                i += 2;
                while (i < n && isNameChar(text[i]))
                    ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(text[j]))
                ++j;
            if (j > i + 1)
                markers.append({text.mid(i + 1, j - i - 1), i, j - i});
            i = j;
            continue;
        }
        ++i;
    }
    return markers;
}

QStringList SqlParamNames(const QString &text)
{
    QStringList names;
    QSet<QString> seen;
    for (const SqlParamMarker &m : FindSqlParams(text)) {
        if (!seen.contains(SqlParamKey(m.name))) {
            seen.insert(SqlParamKey(m.name));
            names << m.name;
        }
    }
    return names;
}

QString SqlParamKey(const QString &name)
{
    return name.toCaseFolded();
}
