#include "ZembalData/Uxclientdataset.h"

XClientDataSet::XClientDataSet(QObject *parent) : TClientDataSet(parent) {}

XClientDataSet::~XClientDataSet() = default;

QString XClientDataSet::CommandText() const
{
    // Joined again only when the lines changed (a changed list is a copy of
    // its own, so the comparison of unchanged lines costs nothing).
    if (sql_.Items() != joinedLines_ || joinedLines_.isEmpty()) {
        joinedLines_ = sql_.Items();
        joined_.clear();
        for (const QString &line : joinedLines_)
            joined_ += line + QStringLiteral("\r\n");
    }
    return joined_;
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
