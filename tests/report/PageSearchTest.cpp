/*
 * Searches a three-page store for a text and checks which hit comes back. A PageSearch is run to
 * its end one Step at a time, either from a page or from an earlier hit. A hit is placed by its
 * page, by the rank of its text in reading order and by the offset within that text; the search
 * goes on forwards or backwards from there and wraps round the ends of the report.
 */
#include "report/PageSearch.h"
#include "report/ReportFonts.h"
#include "report/TextLines.h"

#include <gtest/gtest.h>

namespace {

// Page 1: "Alfa uno" and below it "beta"; page 2: "gamma" and "ALFA dos alfa"
// on one line, the second written first; page 3: nothing to find.
std::shared_ptr<const PageStore> pages()
{
    auto store = std::make_shared<PageStore>();
    TextStyle style;
    style.family = QStringLiteral("Courier");
    style.centiPoints = 800;
    const uint32_t s = store->AddStyle(style);
    const auto text = [&](Micro x, Micro y, const QString &t) {
        store->AddText({x, y, 40000, 4000}, s, t, ReportFonts::TextWidth(store->Style(s), t));
    };
    store->BeginPage(215900, 279400);
    text(10000, 10000, QStringLiteral("Alfa uno"));
    text(10000, 20000, QStringLiteral("beta"));
    store->EndPage();
    store->BeginPage(215900, 279400);
    // Written before "gamma" but standing to its right at the same height, so its order on the
    // page is 1 and that of "gamma" is 0. Its two matches start at offsets 0 and 9.
    text(60000, 10000, QStringLiteral("ALFA dos alfa"));
    text(10000, 10000, QStringLiteral("gamma"));
    store->EndPage();
    store->BeginPage(215900, 279400);
    text(10000, 10000, QStringLiteral("nada"));
    store->EndPage();
    return store;
}

std::optional<SearchHit> find(const std::shared_ptr<const PageStore> &store, const QString &text, bool forward,
                              int page, std::optional<SearchHit> from = std::nullopt)
{
    PageSearch search(store, text, forward, page, from);
    int steps = 0;
    // Step returns true once the search is over, hit or not. That last call is not counted, so
    // three pages allow four calls: enough to come back to the starting page. A store without
    // pages must finish on its first call.
    while (!search.Step())
        ++steps;
    EXPECT_LE(steps, store->PageCount());
    return search.Hit();
}

struct Where {
    int page;
    int order;
    qsizetype offset;
};

struct SearchCase {
    const char *name;
    bool forward;
    int page;
    // Empty starts the search afresh on the given page; otherwise the search goes on past this
    // hit.
    std::optional<Where> from;
    std::optional<Where> hit;
};

class PageSearchTable : public testing::TestWithParam<SearchCase> {};

TEST_P(PageSearchTable, FindsAlfaInReadingOrderIgnoringCase)
{
    const SearchCase &c = GetParam();
    const auto store = pages();
    std::optional<SearchHit> from;
    // The 4 is the length of "alfa". The box is left empty.
    if (c.from)
        from = SearchHit{c.from->page, c.from->order, 0, c.from->offset, 4, {}};
    const std::optional<SearchHit> hit = find(store, QStringLiteral("alfa"), c.forward, c.page, from);
    ASSERT_EQ(hit.has_value(), c.hit.has_value());
    if (hit) {
        EXPECT_EQ(hit->page, c.hit->page);
        EXPECT_EQ(hit->order, c.hit->order);
        EXPECT_EQ(hit->offset, c.hit->offset);
    }
}

// The hits in order are (0, 0, 0), (1, 1, 0) and (1, 1, 9) as page, order and offset. Going
// forward steps along this list and from its end to its start; going backward does the reverse.
INSTANTIATE_TEST_SUITE_P(PageSearch, PageSearchTable,
                         testing::Values(SearchCase{"FromThePageShown", true, 0, {}, Where{0, 0, 0}},
                                         SearchCase{"AfterAHitOnItsPage", true, 0, Where{0, 0, 0}, Where{1, 1, 0}},
                                         SearchCase{"LaterInTheSameText", true, 1, Where{1, 1, 0}, Where{1, 1, 9}},
                                         SearchCase{"WrapsRoundToTheFirstPage", true, 1, Where{1, 1, 9},
                                                    Where{0, 0, 0}},
                                         SearchCase{"FromAPageWithoutIt", true, 2, {}, Where{0, 0, 0}},
                                         SearchCase{"BackwardTheLastOnThePage", false, 1, {}, Where{1, 1, 9}},
                                         SearchCase{"BackwardBeforeAHit", false, 1, Where{1, 1, 9}, Where{1, 1, 0}},
                                         SearchCase{"BackwardWrapsRound", false, 0, Where{0, 0, 0}, Where{1, 1, 9}}),
                         [](const testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

TEST(PageSearch, TheOnlyHitIsFoundAgainAfterWrappingRound)
{
    const auto store = pages();
    const auto hit = find(store, QStringLiteral("BETA"), true, 0);
    ASSERT_TRUE(hit);
    const auto again = find(store, QStringLiteral("beta"), true, 0, hit);
    ASSERT_TRUE(again);
    // The only match lies where the search set out, so a search that stopped short of its starting
    // point would find nothing.
    EXPECT_EQ(*again, *hit);
}

TEST(PageSearch, AnswersNothingWhenTheTextIsNowhere)
{
    EXPECT_FALSE(find(pages(), QStringLiteral("delta"), true, 1));
    EXPECT_FALSE(find(std::make_shared<const PageStore>(), QStringLiteral("alfa"), true, 0));
}

TEST(PageSearch, TheHitsBoxCoversTheMatchedCharacters)
{
    const auto store = pages();
    const auto hit = find(store, QStringLiteral("dos"), true, 1);
    ASSERT_TRUE(hit);
    // Courier advances 0.6 em a character: "ALFA " is five before "dos".
    const Micro advance = ReportFonts::TextWidth(store->Style(0), u"x");
    // Courier 8 advances about 1693, so "dos" starts near 60000 + 8467. The tolerances allow for
    // the rounding of one advance, which is multiplied by five here and by three in the width.
    EXPECT_NEAR(hit->box.x, 60000 + 5 * advance, 3);
    EXPECT_NEAR(hit->box.width, 3 * advance, 2);
    EXPECT_EQ(hit->box.y, 10000);
}

}  // namespace
