#pragma once
// The exception family every layer raises. Each carries a message that the
// application's default handler shows to the user as it stands.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString &Message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

#define ZEMBAL_EXCEPTION(Name, Base)                                                                                   \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    }

// A text that is not a valid number.
ZEMBAL_EXCEPTION(EConvertError, Exception);
// A dataset, field or parameter used wrongly, or refused by its provider.
ZEMBAL_EXCEPTION(EDatabaseError, Exception);
// The connection or the application server failed.
ZEMBAL_EXCEPTION(EConnectionError, EDatabaseError);
// A list index outside the list.
ZEMBAL_EXCEPTION(EListError, Exception);
// The printer is missing or cannot be used.
ZEMBAL_EXCEPTION(EPrinter, Exception);
// A late-bound call that the server object cannot answer.
ZEMBAL_EXCEPTION(EOleError, Exception);
// A report that cannot be generated, saved or read back.
ZEMBAL_EXCEPTION(EReportError, Exception);

// Raises EListError unless 0 <= index < count (an insert checks against
// count + 1).
void CheckListIndex(qsizetype index, qsizetype count);

// The message of any exception: ours as it stands, others through what().
QString ExceptionMessage(const std::exception &e);
