#pragma once
// What the readers and binders of both engines share: a value as it is bound,
// the texts of a column held once, and the limits on one reading statement.

#include <QString>
#include <QVariant>

#include <array>

// A value as it is bound. A date and time goes as the local wall-clock time
// in text, which both engines store unchanged in a timestamp column and read
// back as local time.
QVariant Bindable(const QVariant &value);
// A value bound as NULL: an SQL NULL, or a null text, bytes, date or time.
bool BoundAsNull(const QVariant &value);

// The texts of a column seen lately: a text met again shares the copy kept
// before, so that a column repeating its texts (a name joined onto every row)
// holds each of them once.
class TextShare {
public:
    void share(QString &text)
    {
        if (text.isEmpty())
            return;
        QString &seen = slot(text);
        if (seen.size() == text.size() && seen == text)
            text = seen;
        else
            seen = text;
    }
    // The text of the characters, made only when not seen lately.
    QString take(const QChar *chars, qsizetype size)
    {
        if (size == 0)
            return QString(chars, size);
        const QStringView text(chars, size);
        QString &seen = slot(text);
        if (seen.size() != size || QStringView(seen) != text)
            seen = QString(chars, size);
        return seen;
    }

private:
    QString &slot(QStringView text) { return seen_[qHash(text) % seen_.size()]; }
    std::array<QString, 64> seen_;
};

// The bounds on the work of one reading statement; each is a setting, read
// from the environment variable named beside it.
struct SqlLimits {
    int statementSeconds = 30;           // ZGNOSGAR_STATEMENT_TIMEOUT
    qint64 answerBytes = qint64(256) << 20;  // ZGNOSGAR_ANSWER_LIMIT_MB

    // The defaults, replaced by the variables that are set. Raises
    // EConnectionError for a value that is not a whole number above 0.
    static SqlLimits FromEnvironment();

    // What one value adds to an answer held in memory: its slot and, for a
    // text or bytes, their size.
    static qint64 ValueBytes(qint64 payload) { return qint64(sizeof(QVariant)) + payload; }
    // The errors when a limit is reached.
    QString TimeExceeded() const;
    QString AnswerExceeded() const;
};
