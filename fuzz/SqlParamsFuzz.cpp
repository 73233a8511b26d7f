// The parameter markers of a command text, as the client finds them and the
// server binds them, against references written from their rules: a colon
// and a name of letters, digits and underscores marks a parameter, except
// after another colon (a cast) and inside '...' or "..."; names are the same
// when they compare equal without regard to case; each marker is bound to the
// first parameter of its name. The placeholders that PostgreSQL receives are
// the text's own '?' and one for each marker.

#include "FuzzSupport.h"

#include "PgStatement.h"
#include "data/SqlParams.h"
#include "rtl/Exceptions.h"
#include "server/SqlText.h"

namespace {

bool nameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QVector<SqlParamMarker> referenceMarkers(const QString &t)
{
    QVector<SqlParamMarker> out;
    QChar quote;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c != u':')
            continue;
        qsizetype end = i + 1;
        if (end < t.size() && t[end] == u':') {
            // A cast: the colons and the type's name.
            end = i + 2;
            while (end < t.size() && nameChar(t[end]))
                ++end;
            i = end - 1;
            continue;
        }
        while (end < t.size() && nameChar(t[end]))
            ++end;
        if (end > i + 1)
            out.append({t.mid(i + 1, end - i - 1), i, end - i});
        i = end - 1;
    }
    return out;
}

QString shown(const QVector<SqlParamMarker> &markers)
{
    QStringList parts;
    for (const SqlParamMarker &m : markers)
        parts << QStringLiteral("%1@%2+%3").arg(m.name).arg(m.start).arg(m.length);
    return parts.join(u' ');
}

int placeholders(const QString &sql)
{
    int count = 0;
    PgPlaceholders(sql, count);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzText(data, size);
    const QVector<SqlParamMarker> markers = FindSqlParams(text);
    const QVector<SqlParamMarker> expected = referenceMarkers(text);
    bool same = markers.size() == expected.size();
    for (qsizetype i = 0; same && i < markers.size(); ++i)
        same = markers[i].name == expected[i].name && markers[i].start == expected[i].start
               && markers[i].length == expected[i].length;
    FUZZ_CHECK(same, QStringLiteral("\"%1\": %2, not %3").arg(text, shown(markers), shown(expected)));

    // The names, each once, in order of first appearance.
    QStringList names;
    for (const SqlParamMarker &m : expected) {
        bool seen = false;
        for (const QString &n : names)
            seen = seen || n.compare(m.name, Qt::CaseInsensitive) == 0;
        if (!seen)
            names << m.name;
    }
    FUZZ_CHECK(SqlParamNames(text) == names,
               QStringLiteral("\"%1\": names %2").arg(text, SqlParamNames(text).join(u',')));

    // Every other name has a parameter; names are given in another case,
    // some twice: the first one counts.
    QVector<ParamData> params;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i % 2 == 0)
            params.append({names[i].toUpper(), ftString, QStringLiteral("v%1").arg(i)});
        if (i % 3 == 0)
            params.append({names[i].toLower(), ftString, QStringLiteral("w%1").arg(i)});
    }
    QStringList values;
    QString sql;
    qsizetype copied = 0;
    QString missing;
    for (const SqlParamMarker &m : expected) {
        const ParamData *param = nullptr;
        for (const ParamData &p : params)
            if (!param && p.name.compare(m.name, Qt::CaseInsensitive) == 0)
                param = &p;
        if (!param) {
            missing = m.name;
            break;
        }
        values << param->value.toString();
        sql += text.mid(copied, m.start - copied) + u'?';
        copied = m.start + m.length;
    }
    sql += text.mid(copied);
    try {
        const BoundStatement bound = BindParams(text, params);
        FUZZ_CHECK(missing.isNull(), QStringLiteral("\"%1\": no parameter for %2, yet bound").arg(text, missing));
        QStringList got;
        for (const QVariant &v : bound.values)
            got << v.toString();
        FUZZ_CHECK(got == values && bound.sql == sql,
                   QStringLiteral("\"%1\" bound as \"%2\" with %3").arg(text, bound.sql, got.join(u',')));
        FUZZ_CHECK(placeholders(bound.sql) == placeholders(text) + int(expected.size()), bound.sql);
    } catch (const EDatabaseError &e) {
        FUZZ_CHECK(!missing.isNull() && e.Message().contains(missing), e.Message());
    }
    return 0;
}
