/*
 * Trims, splits and converts text by fixed rules that do not follow the locale; only the date
 * format is taken from one. TryStrToInt does the parsing and reports failure by its result, and
 * StrToInt turns that failure into an EConvertError. One IntToStr returns a new string by way of
 * the other, which writes into the caller's.
 */
#include "rtl/SysUtils.h"

#include "rtl/Exceptions.h"

#include <algorithm>

QString Trim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

QString UpperCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - (u'a' - u'A')));
    }
    return r;
}

bool TryStrToInt(const QString &s, int32_t &value)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    uint64_t acc = 0;
    // A hex number may fill all 32 bits, so $FFFFFFFF gives -1; a negative decimal may go one
    // further from zero than a positive one.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        acc = acc * (hex ? 16 : 10) + uint64_t(d);
        // Checked after each digit, so acc fits 32 bits before the next multiplication and cannot
        // overflow its 64.
        if (acc > limit)
            return false;
    }
    const uint32_t bits = uint32_t(acc);
    // Negated as unsigned: for -2147483648 bits is 0x80000000, which has no positive int32_t to
    // negate.
    value = negative ? int32_t(0u - bits) : int32_t(bits);
    return true;
}

int32_t StrToInt(const QString &s)
{
    int32_t v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

QString IntToStr(int64_t value)
{
    QString text;
    IntToStr(value, text);
    return text;
}

void IntToStr(int64_t value, QString &text)
{
    // The digits written back to front, as QString::number writes them.
    char16_t digits[20];
    qsizetype first = 20;
    // Unsigned for the same reason with the lowest int64_t, whose 19 digits and sign fill the
    // buffer's 20 places.
    uint64_t rest = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    do {
        digits[--first] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        digits[--first] = u'-';
    text.resize(20 - first);
    std::copy(digits + first, digits + 20, reinterpret_cast<char16_t *>(text.data()));
}

bool StartsWith(const QString &s, const QString &prefix)
{
    return s.startsWith(prefix, Qt::CaseSensitive);
}

qsizetype Pos(const QString &substr, const QString &s)
{
    // Counts from 1, so the -1 of a text not found becomes 0.
    return substr.isEmpty() ? 0 : s.indexOf(substr, 0, Qt::CaseSensitive) + 1;
}

QStringList Split(const QString &s, const QString &separator, int maxCount)
{
    QStringList parts;
    if (separator.isEmpty()) {
        parts << s;
        return parts;
    }
    qsizetype from = 0;
    // Stops one part short of maxCount, as the rest becomes the last part: a,b,c with 2 gives a
    // and b,c. Zero or less sets no limit.
    while (maxCount <= 0 || parts.size() < maxCount - 1) {
        const qsizetype at = s.indexOf(separator, from);
        if (at < 0)
            break;
        parts << s.mid(from, at - from);
        from = at + separator.size();
    }
    parts << s.mid(from);
    return parts;
}

TFormatSettings TFormatSettings::Create(const QLocale &locale)
{
    return {locale.dateFormat(QLocale::ShortFormat)};
}

TFormatSettings FormatSettings = TFormatSettings::Create(QLocale::system());
