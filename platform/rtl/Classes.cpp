/*
 * Gives checked access to a list of strings and turns it into comma-separated text and back.
 * Insert, Delete and both index operators raise EListError on a bad index before they touch the
 * list, while Value answers one with an empty string. CommaText quotes what SetCommaText would
 * otherwise take for a separator or the end of an item, so the two must change together.
 */
#include "rtl/Classes.h"

#include "rtl/Exceptions.h"

void TStringList::check(int index) const
{
    CheckListIndex(index, items_.size());
}

const QString &TStringList::operator[](int index) const
{
    check(index);
    return items_[index];
}

QString &TStringList::operator[](int index)
{
    check(index);
    return items_[index];
}

QString TStringList::Value(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : QString();
}

void TStringList::Insert(int index, const QString &s)
{
    // One more than the size, so that an index equal to the size appends.
    CheckListIndex(index, items_.size() + 1);
    items_.insert(index, s);
}

void TStringList::Delete(int index)
{
    check(index);
    items_.removeAt(index);
}

namespace {
bool isBlank(const QChar *p)
{
    return p->unicode() >= 1 && p->unicode() <= 32;
}
}

void TStringList::SetCommaText(const QString &text)
{
    constexpr char16_t quote = u'"';
    constexpr char16_t delimiter = u',';
    items_.clear();
    // The text ends at its end or at a NUL, as a NUL-terminated text would.
    const QChar *p = text.constData();
    auto atEnd = [](const QChar *q) { return q->unicode() == 0; };
    while (!atEnd(p) && isBlank(p))
        ++p;
    while (!atEnd(p)) {
        QString item;
        if (p->unicode() == quote) {
            ++p;
            while (!atEnd(p)) {
                if (p->unicode() == quote) {
                    ++p;
                    // A doubled quote stands for one quote and the item goes on: "a""b" reads as
                    // a"b. A quote never closed takes the rest of the text.
                    if (p->unicode() != quote)
                        break;
                }
                item += *p;
                ++p;
            }
        } else {
            const QChar *start = p;
            // A blank ends a bare item as a comma does, so a b,c reads as three items.
            while (!atEnd(p) && p->unicode() > 32 && p->unicode() != delimiter)
                ++p;
            item = QString(start, p - start);
        }
        items_.append(item);
        while (!atEnd(p) && isBlank(p))
            ++p;
        if (p->unicode() == delimiter) {
            // A comma that ends the text leaves an empty last item.
            if (atEnd(p + 1))
                items_.append(QString());
            do
                ++p;
            while (!atEnd(p) && isBlank(p));
        }
    }
}

QString TStringList::CommaText() const
{
    QStringList out;
    for (const QString &s : items_) {
        // An empty item is quoted, so that a list of one empty item is not
        // written as an empty text.
        bool needsQuotes = s.isEmpty();
        for (QChar c : s)
            if (c.unicode() <= 32 || c == u',' || c == u'"')
                needsQuotes = true;
        if (needsQuotes) {
            QString q = s;
            q.replace(u'"', QStringLiteral("\"\""));
            out << u'"' + q + u'"';
        } else {
            out << s;
        }
    }
    return out.join(u',');
}
