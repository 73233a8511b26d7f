#include "SqlText.h"

#include "SqlTypes.h"
#include "data/SqlParams.h"
#include "rtl/Exceptions.h"

#include <QHash>
#include <QSet>

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The words of a statement outside literals, quoted names and comments, and
// where the statement's end (a semicolon) stands.
struct Scan {
    QStringList words;           // upper case, in order
    qsizetype semicolon = -1;    // first semicolon outside quotes
    bool trailingOnly = true;    // nothing but blanks and comments after it
    bool unterminated = false;   // a literal, name or comment left open
};

Scan scan(const QString &text)
{
    Scan s;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipTo = [&](qsizetype from, const QString &close) {
        const qsizetype at = text.indexOf(close, from);
        if (at < 0) {
            s.unterminated = true;
            return n;
        }
        return at + close.size();
    };
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'-' && next == u'-') {
            const qsizetype eol = text.indexOf(u'\n', i);
            i = eol < 0 ? n : eol + 1;
            continue;
        }
        if (c == u'/' && next == u'*') {
            i = skipTo(i + 2, QStringLiteral("*/"));
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (s.semicolon >= 0)
            s.trailingOnly = false;
        if (c == u'\'') {
            // A PostgreSQL escape string (E'...') takes backslash escapes.
            const bool escapes = !s.words.isEmpty() && i > 0 && (text[i - 1] == u'E' || text[i - 1] == u'e')
                                 && s.words.last() == u"E";
            qsizetype j = i + 1;
            while (j < n && text[j] != u'\'')
                j += escapes && text[j] == u'\\' ? 2 : 1;
            if (j >= n)
                s.unterminated = true;
            i = j + 1;
            continue;
        }
        if (c == u'"' || c == u'`') {
            i = skipTo(i + 1, QString(c));
            continue;
        }
        if (c == u'[') {
            i = skipTo(i + 1, QStringLiteral("]"));
            continue;
        }
        if (c == u'$' && (next == u'$' || isWordStart(next))) {
            // PostgreSQL dollar quoting: $tag$ ... $tag$.
            qsizetype j = i + 1;
            while (j < n && isWordChar(text[j]) && text[j] != u'$')
                ++j;
            if (j < n && text[j] == u'$') {
                const QString tag = text.mid(i, j - i + 1);
                i = skipTo(j + 1, tag);
                continue;
            }
        }
        if (c == u';') {
            if (s.semicolon < 0)
                s.semicolon = i;
            else
                s.trailingOnly = false;
            ++i;
            continue;
        }
        if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(text[j]))
                ++j;
            s.words << text.mid(i, j - i).toUpper();
            i = j;
            continue;
        }
        ++i;
    }
    return s;
}

} // namespace

QString CheckReadingStatement(const QString &text, const QString &provider)
{
    const auto refuse = [&](const QString &why) {
        throw EDatabaseError(QStringLiteral("Provider %1 runs only a single SELECT statement: %2").arg(provider, why));
    };
    const Scan s = scan(text);
    if (s.unterminated)
        refuse(QStringLiteral("the text leaves a literal, quoted name or comment open"));
    if (s.words.isEmpty())
        refuse(QStringLiteral("the text is empty"));
    if (s.semicolon >= 0 && !s.trailingOnly)
        refuse(QStringLiteral("the text holds more than one statement"));
    const QString &first = s.words.first();
    if (first != u"SELECT" && first != u"WITH")
        refuse(QStringLiteral("%1 is not accepted").arg(first));
    static const QSet<QString> changing = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                           QStringLiteral("MERGE"), QStringLiteral("INTO")};
    for (const QString &w : s.words)
        if (changing.contains(w))
            refuse(QStringLiteral("%1 is not accepted").arg(w));
    if (first == u"WITH" && !s.words.contains(QStringLiteral("SELECT")))
        refuse(QStringLiteral("WITH leads to no SELECT"));
    return s.semicolon >= 0 ? text.left(s.semicolon) : text;
}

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
