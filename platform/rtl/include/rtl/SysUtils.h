#pragma once
// Text rules of the platform's run-time library, as the module relies on them.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>

// Removes every character with a code of 32 or below at both ends.
QString Trim(const QString &s);
// Changes the letters a..z to A..Z and nothing else.
QString UpperCase(const QString &s);
// An optional sign and decimal digits, or the hexadecimal forms $1F and 0x1F
// (hexadecimal texts may use the whole unsigned 32-bit range and wrap).
// No blanks, no group separators. Raises EConvertError
// "'<text>' is not a valid integer value".
int32_t StrToInt(const QString &s);
// StrToInt without the exception.
bool TryStrToInt(const QString &s, int32_t &value);
QString IntToStr(int64_t value);
// IntToStr into text, reusing its room.
void IntToStr(int64_t value, QString &text);
// Case-sensitive prefix test.
bool StartsWith(const QString &s, const QString &prefix);
// Where substr first occurs in s, counted from 1 (case-sensitive); 0 when it
// does not occur or is empty.
qsizetype Pos(const QString &substr, const QString &s);
// Splits at each occurrence of separator; with maxCount > 0 at most maxCount
// parts, the last holding the rest of the text.
QStringList Split(const QString &s, const QString &separator, int maxCount = 0);

// The locale's formats in the platform's notation. For dates it is Qt's own:
// d dd ddd dddd (day), M MM MMM MMMM (month), yy yyyy (year), text between
// quotes as it stands.
struct TFormatSettings {
    QString ShortDateFormat;

    static TFormatSettings Create(const QLocale &locale);
};
// The system locale's, taken when the program starts.
extern TFormatSettings FormatSettings;
