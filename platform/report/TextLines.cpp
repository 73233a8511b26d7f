#include "report/TextLines.h"

#include <algorithm>

namespace {

bool blank(QStringView text)
{
    for (QChar c : text)
        if (!c.isSpace() && c.unicode() >= 0x20)
            return false;
    return true;
}

// True when the ranges share more than half of the shorter one; a range of no
// height shares a line with the range it lies in.
bool sameLine(qint64 top1, qint64 bottom1, qint64 top2, qint64 bottom2)
{
    const qint64 shorter = std::min(bottom1 - top1, bottom2 - top2);
    const qint64 overlap = std::min(bottom1, bottom2) - std::max(top1, top2);
    if (shorter <= 0)
        return overlap >= 0;
    return 2 * overlap > shorter;
}

}  // namespace

Micro TextStart(const PageItem &item)
{
    switch (item.Align()) {
    case TextAlign::Right:
        return Micro(qint64(item.box.x) + item.box.width - item.extent);
    case TextAlign::Center:
        return Micro(item.box.x + (qint64(item.box.width) - item.extent) / 2);
    case TextAlign::Left:
        break;
    }
    return item.box.x;
}

Micro TextEnd(const PageItem &item)
{
    return Micro(qint64(TextStart(item)) + item.extent);
}

std::vector<TextLine> TextLinesOf(const PageStore &pages, int pageIndex)
{
    const Page &page = pages.PageAt(pageIndex);
    std::vector<uint32_t> texts;
    for (uint32_t i = 0; i < page.items.size(); ++i)
        if (page.items[i].kind == PageItem::Text && !blank(page.TextOf(page.items[i])))
            texts.push_back(i);
    const auto &items = page.items;
    std::stable_sort(texts.begin(), texts.end(), [&](uint32_t a, uint32_t b) {
        return items[a].box.y != items[b].box.y ? items[a].box.y < items[b].box.y
                                                : TextStart(items[a]) < TextStart(items[b]);
    });

    std::vector<TextLine> lines;
    std::vector<size_t> open;  // lines that a later text may still share
    for (uint32_t i : texts) {
        const PageItem &item = items[i];
        const TextStyle &style = pages.Style(item.ref);
        const qint64 height = style.ascent + style.descent > 0 ? qint64(style.ascent) + style.descent
                                                               : std::max<Micro>(0, item.box.height);
        const qint64 top = item.box.y, bottom = top + height;
        // Texts come by their tops: a line that ends above this one is done.
        std::erase_if(open, [&](size_t l) { return lines[l].bottom < top; });
        size_t chosen = lines.size();
        for (size_t l : open)
            if (sameLine(lines[l].top, lines[l].bottom, top, bottom)) {
                chosen = l;
                break;
            }
        if (chosen == lines.size()) {
            lines.push_back({Micro(top), Micro(bottom), {}});
            open.push_back(chosen);
        }
        lines[chosen].items.push_back(i);
    }
    for (TextLine &line : lines)
        std::stable_sort(line.items.begin(), line.items.end(),
                         [&](uint32_t a, uint32_t b) { return TextStart(items[a]) < TextStart(items[b]); });
    return lines;
}
