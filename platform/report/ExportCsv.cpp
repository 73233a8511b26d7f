#include "report/ExportCsv.h"

#include "EncodedWriter.h"
#include "report/TextLines.h"

#include <algorithm>

namespace {

// Texts whose anchors lie this close belong to one column.
constexpr Micro kColumnTolerance = 100;

Micro anchorOf(const PageItem &item)
{
    switch (item.Align()) {
    case TextAlign::Right:
        return item.box.Right();
    case TextAlign::Center:
        return Micro((qint64(TextStart(item)) + TextEnd(item)) / 2);
    case TextAlign::Left:
        break;
    }
    return item.box.x;
}

// The first anchor of each column, left to right.
std::vector<Micro> columnsOf(const PageStore &pages, const std::vector<std::vector<TextLine>> &lines)
{
    std::vector<Micro> anchors;
    for (int p = 0; p < pages.PageCount(); ++p)
        for (const TextLine &line : lines[size_t(p)])
            for (uint32_t i : line.items)
                anchors.push_back(anchorOf(pages.PageAt(p).items[i]));
    std::sort(anchors.begin(), anchors.end());
    std::vector<Micro> columns;
    for (Micro a : anchors)
        if (columns.empty() || qint64(a) - columns.back() > kColumnTolerance)
            columns.push_back(a);
    return columns;
}

QString field(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

void WriteCsv(const PageStore &pages, QIODevice &out, QChar separator, QStringConverter::Encoding encoding)
{
    std::vector<std::vector<TextLine>> lines;
    lines.reserve(size_t(pages.PageCount()));
    for (int p = 0; p < pages.PageCount(); ++p)
        lines.push_back(TextLinesOf(pages, p));
    const std::vector<Micro> columns = columnsOf(pages, lines);

    EncodedWriter writer(out, encoding);
    std::vector<QString> fields(columns.size());
    for (int p = 0; p < pages.PageCount(); ++p) {
        const Page &page = pages.PageAt(p);
        for (const TextLine &line : lines[size_t(p)]) {
            for (uint32_t i : line.items) {
                const PageItem &item = page.items[i];
                const auto column = std::upper_bound(columns.begin(), columns.end(), anchorOf(item)) - 1;
                QString &f = fields[size_t(column - columns.begin())];
                if (!f.isEmpty())
                    f.append(u' ');
                f.append(page.TextOf(item).trimmed());
            }
            for (size_t c = 0; c < fields.size(); ++c) {
                if (c > 0)
                    writer << separator;
                writer << field(fields[c], separator);
                fields[c].clear();
            }
            writer << u"\r\n";
        }
    }
}
