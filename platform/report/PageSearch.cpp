/*
 * Looks for a text in a report one page per Step, so a caller can pause or stop between pages. The
 * constructor fixes the starting page and the number of visits. Step turns the visit number into a
 * page and passes it to searchPage, which leaves a match in hit_. The search ends at the first
 * page with a match or when the visits run out, and further calls of Step then change nothing.
 */
#include "report/PageSearch.h"

#include "report/TextLines.h"

#include <algorithm>

namespace {

// Before in reading order.
bool before(int order1, qsizetype offset1, int order2, qsizetype offset2)
{
    return order1 != order2 ? order1 < order2 : offset1 < offset2;
}

}  // namespace

PageSearch::PageSearch(std::shared_ptr<const PageStore> store, QString text, bool forward, int start,
                       std::optional<SearchHit> from)
    : store_(std::move(store)), text_(std::move(text)), forward_(forward), measure_(*store_)
{
    const int count = store_->PageCount();
    start_ = count == 0 ? 0 : std::clamp(start, 0, count - 1);
    // A starting hit on another page is ignored. One on this page adds a visit at the end: 5 pages
    // make 6 visits, so a lone match is found again.
    if (from && from->page == start_)
        from_ = from;
    visits_ = count + (from_ ? 1 : 0);
    done_ = count == 0 || text_.isEmpty();
}

bool PageSearch::Step()
{
    if (done_)
        return true;
    const int count = store_->PageCount();
    // Backwards the remainder can be negative: with 5 pages, start 1 and visit 3 it is -2, and
    // adding 5 gives page 3.
    const int page = forward_ ? (start_ + visit_) % count : ((start_ - visit_) % count + count) % count;
    searchPage(page, visit_);
    ++visit_;
    if (hit_ || visit_ >= visits_)
        done_ = true;
    return done_;
}

void PageSearch::searchPage(int pageIndex, int visit)
{
    const Page &page = store_->PageAt(pageIndex);
    // On the first page, only what lies after the starting hit; on its second
    // visit, after wrapping round, only what lies up to it.
    const bool first = visit == 0 && from_, last = visit > 0 && visit == visits_ - 1 && from_;
    std::optional<SearchHit> found;
    int order = 0;
    for (const TextLine &line : TextLinesOf(*store_, pageIndex))
        for (uint32_t item : line.items) {
            const QStringView text = page.TextOf(page.items[item]);
            // Advancing by one character finds overlapping matches too: "aa" occurs twice in
            // "aaa". A match never spans two items.
            for (qsizetype at = text.indexOf(text_, 0, Qt::CaseInsensitive); at >= 0;
                 at = text.indexOf(text_, at + 1, Qt::CaseInsensitive)) {
                const bool after = before(from_ ? from_->order : 0, from_ ? from_->offset : 0, order, at);
                const bool same = from_ && from_->order == order && from_->offset == at;
                if (forward_) {
                    if ((first && !after) || (last && (after && !same)))
                        continue;
                    if (!found) {
                        found = SearchHit{pageIndex, order, item, at, text_.size(), {}};
                    }
                } else {
                    if ((first && (after || same)) || (last && !after && !same))
                        continue;
                    // Each later match replaces this one, so the last accepted on the page wins;
                    // forwards the first is kept.
                    found = SearchHit{pageIndex, order, item, at, text_.size(), {}};
                }
            }
            ++order;
        }
    if (!found)
        return;
    const PageItem &item = page.items[found->item];
    const QStringView text = page.TextOf(item);
    const Micro left = measure_.Width(item.ref, text.left(found->offset));
    const Micro width = measure_.Width(item.ref, text.mid(found->offset, found->length));
    const TextStyle &style = store_->Style(item.ref);
    found->box = {TextStart(item) + left, item.box.y, width,
                  std::max<Micro>(item.box.height, style.ascent + style.descent)};
    hit_ = found;
}
