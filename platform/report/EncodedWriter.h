#pragma once
// Text written to a device in an encoding, in blocks.

#include <QIODevice>
#include <QString>
#include <QStringEncoder>

class EncodedWriter {
public:
    EncodedWriter(QIODevice &out, QStringConverter::Encoding encoding) : out_(out), encoder_(encoding) {}
    ~EncodedWriter() { Flush(); }
    EncodedWriter(const EncodedWriter &) = delete;
    EncodedWriter &operator=(const EncodedWriter &) = delete;

    EncodedWriter &operator<<(QStringView text)
    {
        buffer_.append(text);
        if (buffer_.size() >= kBlock)
            Flush();
        return *this;
    }
    EncodedWriter &operator<<(const QString &text) { return *this << QStringView(text); }
    EncodedWriter &operator<<(char16_t c)
    {
        buffer_.append(QChar(c));
        return *this;
    }
    // Writes what is buffered; a failed write shows in the device's error.
    void Flush()
    {
        if (buffer_.isEmpty())
            return;
        const QByteArray bytes = encoder_.encode(buffer_);
        out_.write(bytes);
        buffer_.clear();
    }

private:
    static constexpr qsizetype kBlock = 32 * 1024;
    QIODevice &out_;
    QStringEncoder encoder_;
    QString buffer_;
};
