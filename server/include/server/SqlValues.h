#pragma once
// What the readers and binders of both engines share: a value as it is bound,
// and the limits on one reading statement.

#include <QString>
#include <QVariant>

// A value as it is bound. A date and time goes as the local wall-clock time
// in text, which both engines store unchanged in a timestamp column and read
// back as local time.
QVariant Bindable(const QVariant &value);
// A value bound as NULL: an SQL NULL, or a null text, bytes, date or time.
bool BoundAsNull(const QVariant &value);

// The bounds on the work of one reading statement; each is a setting, read
// from the environment variable named beside it.
struct SqlLimits {
    int statementSeconds = 30;               // ZGNOSGAR_STATEMENT_TIMEOUT
    qint64 answerBytes = qint64(256) << 20;  // ZGNOSGAR_ANSWER_LIMIT_MB

    // The defaults, replaced by the variables that are set. Raises
    // EConnectionError for a value that is not a whole number above 0.
    static SqlLimits FromEnvironment();

    // What one value counts for against the answer limit: 32 bytes and, for
    // a text or bytes, their size.
    static qint64 ValueBytes(qint64 payload) { return 32 + payload; }
    // The errors when a limit is reached.
    QString TimeExceeded() const;
    QString AnswerExceeded() const;
};
