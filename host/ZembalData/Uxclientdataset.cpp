#include "Uxclientdataset.h"

XClientDataSet::XClientDataSet(QObject *parent) : TClientDataSet(parent) {}

XClientDataSet::~XClientDataSet() = default;

QString XClientDataSet::CommandText() const
{
    qsizetype size = 0;
    for (const QString &line : sql_.Items())
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString &line : sql_.Items()) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

void XClientDataSet::SetCommandText(const QString &text)
{
    sql_.Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        sql_.Add(text.mid(start, end - start));
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

XDCOMConnection *XClientDataSet::RemoteServer() const
{
    return qobject_cast<XDCOMConnection *>(TClientDataSet::RemoteServer());
}
