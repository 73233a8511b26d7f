// The free parameter string of the start entries, split by
// SepararParametros, against a reference that takes the steps as they are
// written, one pass at a time: blanks separate entries, a double-quoted run
// is one entry, text before an opening quote joins it, a quote without its
// closing one gives an empty entry; every entry trimmed; the text left is the
// last entry that begins with "AND" in any case.

#include "FuzzSupport.h"

#include "CGnosgarUnit.h"
#include "ZFundarPk/Ufundar.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace {

struct Entries {
    QStringList entries;
    QString rest;
};

Entries reference(QString s)
{
    Entries out;
    while (!Trim(s).isEmpty()) {
        QString token;
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            if (c != u' ' && c != u'"')
                token += c;
            if (c == u' ' || Trim(token) == Trim(s)) {
                out.entries << Trim(token);
                if (!token.isEmpty())
                    s.remove(s.indexOf(token), token.size());
                s = Trim(s);
                break;
            }
            if (c == u'"') {
                s.remove(i, 1);
                const qsizetype close = s.indexOf(u'"');
                token = close < 0 ? QString() : s.left(close);
                out.entries << Trim(token);
                s = Trim(close < 0 ? s : s.mid(close + 1));
                break;
            }
        }
    }
    for (const QString &entry : out.entries)
        if (StartsWith(UpperCase(entry), QStringLiteral("AND")))
            out.rest = entry;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzText(data, size);
    if (Trim(text).isEmpty())
        return 0;  // the start entries split no blank text
    const Entries expected = reference(text);
    QString s = text;
    SepararParametros(s);
    FUZZ_CHECK(gSlParams && gSlParams->Items() == expected.entries,
               QStringLiteral("\"%1\" split as [%2], not [%3]")
                   .arg(text, gSlParams ? gSlParams->Items().join(u'|') : QString(), expected.entries.join(u'|')));
    FUZZ_CHECK(s == expected.rest, QStringLiteral("\"%1\" leaves \"%2\", not \"%3\"").arg(text, s, expected.rest));
    return 0;
}
