#pragma once
// A text search over the texts of a page store (never its pixels), one page
// at a time, so that a window stays responsive on a long report. It reads
// the pages' texts in reading order from a page onward (or backward),
// wrapping round once, ignoring case, and answers the hit with its box in
// micrometres of its page.

#include "report/PageStore.h"
#include "report/ReportFonts.h"

#include <QString>
#include <memory>
#include <optional>

struct SearchHit {
    int page = -1;
    int order = 0;  // the text's place in its page's reading order
    uint32_t item = 0;
    qsizetype offset = 0;  // where the match starts in the text
    qsizetype length = 0;
    MicroRect box;  // the matched characters on the page

    bool operator==(const SearchHit &) const = default;
};

class PageSearch {
public:
    // Searches from page `start`: after `from` when it is a hit on that page
    // (before it, backward), otherwise the whole page.
    PageSearch(std::shared_ptr<const PageStore> store, QString text, bool forward, int start,
               std::optional<SearchHit> from = std::nullopt);

    // Searches one more page; true once the search is over.
    bool Step();
    bool Done() const { return done_; }
    // The hit, once the search is over; none when the text is nowhere.
    const std::optional<SearchHit> &Hit() const { return hit_; }

private:
    void searchPage(int page, int visit);

    std::shared_ptr<const PageStore> store_;
    QString text_;
    bool forward_;
    int start_;
    std::optional<SearchHit> from_;
    int visits_;  // pages to look at, the first page twice when searching from a hit
    int visit_ = 0;
    bool done_ = false;
    std::optional<SearchHit> hit_;
    TextMeasure measure_;
};
