#include "report/ExportText.h"

#include "EncodedWriter.h"
#include "report/TextLines.h"

#include <algorithm>
#include <cmath>

namespace {

// No pitch below this: a line stays of a sensible length whatever the texts.
constexpr double kMinPitch = 500;
// The pitch of a page without texts (10 characters to the inch).
constexpr double kDefaultPitch = 2540;

// Control characters would break the lines: they print as blanks.
QString printable(QStringView text)
{
    QString result = text.toString();
    for (QChar &c : result)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return result;
}

// The width of a character that most of the page's characters have: the
// median of the texts' average character widths, each text weighed by its
// length.
double pitchOf(const Page &page, const std::vector<TextLine> &lines)
{
    std::vector<std::pair<double, qsizetype>> widths;
    qsizetype total = 0;
    for (const TextLine &line : lines)
        for (uint32_t i : line.items) {
            const PageItem &item = page.items[i];
            if (item.textLength == 0 || item.extent <= 0)
                continue;
            widths.emplace_back(double(item.extent) / item.textLength, item.textLength);
            total += item.textLength;
        }
    if (widths.empty())
        return kDefaultPitch;
    std::sort(widths.begin(), widths.end());
    qsizetype seen = 0;
    for (const auto &[width, weight] : widths) {
        seen += weight;
        if (2 * seen >= total)
            return std::max(kMinPitch, width);
    }
    return std::max(kMinPitch, widths.back().first);
}

}  // namespace

QString PageText(const PageStore &pages, int pageIndex)
{
    const Page &page = pages.PageAt(pageIndex);
    const std::vector<TextLine> lines = TextLinesOf(pages, pageIndex);
    if (lines.empty())
        return {};
    const double pitch = pitchOf(page, lines);
    Micro origin = std::numeric_limits<Micro>::max();
    for (const TextLine &line : lines)
        for (uint32_t i : line.items)
            origin = std::min(origin, TextStart(page.items[i]));
    const auto column = [&](qint64 position) { return qint64(std::lround((position - origin) / pitch)); };

    QString result;
    for (const TextLine &line : lines) {
        QString row;
        for (uint32_t i : line.items) {
            const PageItem &item = page.items[i];
            const QString text = printable(page.TextOf(item));
            qint64 at = 0;
            switch (item.Align()) {
            case TextAlign::Left:
                at = column(TextStart(item));
                break;
            case TextAlign::Right:
                at = column(TextEnd(item)) - text.size();
                break;
            case TextAlign::Center:
                at = column((qint64(TextStart(item)) + TextEnd(item)) / 2) - text.size() / 2;
                break;
            }
            // Texts that would run into each other keep a blank between them.
            const bool touching = row.isEmpty() || row.back() == u' ' || text.front() == u' ';
            at = std::max(at, qint64(row.size()) + (touching ? 0 : 1));
            row.append(QString(at - row.size(), u' '));
            row.append(text);
        }
        while (!row.isEmpty() && row.back() == u' ')
            row.chop(1);
        result.append(row);
        result.append(u'\n');
    }
    return result;
}

void WriteText(const PageStore &pages, QIODevice &out, QStringConverter::Encoding encoding)
{
    EncodedWriter writer(out, encoding);
    for (int p = 0; p < pages.PageCount(); ++p) {
        if (p > 0)
            writer << u'\f';
        writer << PageText(pages, p);
    }
}
