#include "report/PageCache.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Every picture is of one size: the budget counts pictures.
RenderedPage picture(int page)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    return {page, 1.0, image.rect(), image};
}
const size_t kPicture = size_t(picture(0).Bytes());

struct Insert {
    int page;
    int first, last;  // the pages in view
};

struct CacheCase {
    const char *name;
    size_t budget;  // in pictures
    std::vector<Insert> inserts;
    std::set<int> kept;
    std::set<int> refused;
};

class PageCacheTable : public testing::TestWithParam<CacheCase> {};

TEST_P(PageCacheTable, KeepsThePagesNearestTheView)
{
    const CacheCase &c = GetParam();
    PageCache cache(c.budget * kPicture);
    std::set<int> refused;
    for (const Insert &i : c.inserts) {
        const bool fits = cache.Fits(i.page, kPicture, i.first, i.last);
        const bool kept = cache.Insert(picture(i.page), i.first, i.last);
        EXPECT_EQ(fits, kept) << "page " << i.page;
        if (!kept)
            refused.insert(i.page);
    }
    std::set<int> kept;
    for (int p = 0; p < 100; ++p)
        if (cache.Find(p))
            kept.insert(p);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(cache.Bytes(), kept.size() * kPicture);
    EXPECT_LE(cache.Bytes(), cache.Budget());
}

INSTANTIATE_TEST_SUITE_P(
    PageCache, PageCacheTable,
    testing::Values(
        CacheCase{"FarthestIsNotKept", 3, {{5, 5, 5}, {4, 5, 5}, {6, 5, 5}, {9, 5, 5}}, {4, 5, 6}, {9}},
        CacheCase{"NearerPagesPushOutTheFarthest", 3, {{9, 5, 5}, {6, 5, 5}, {4, 5, 5}, {5, 5, 5}}, {4, 5, 6}, {}},
        CacheCase{"WhenTheViewMovesTheOldPagesGoFirst",
                  3,
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {10, 10, 10}, {11, 10, 10}},
                  {2, 10, 11},
                  {}},
        CacheCase{"PagesInViewNeverPushEachOtherOut", 2, {{3, 3, 5}, {4, 3, 5}, {5, 3, 5}}, {3, 4}, {5}},
        CacheCase{"AnotherPictureOfAPageReplacesIt", 2, {{1, 1, 1}, {1, 1, 1}, {2, 1, 1}}, {1, 2}, {}},
        CacheCase{"OfTwoAsFarTheOneBehindTheViewGoes", 2, {{6, 5, 5}, {4, 5, 5}, {5, 5, 5}}, {5, 6}, {}},
        CacheCase{"NothingFitsANoBudget", 0, {{1, 1, 1}}, {}, {1}}),
    [](const testing::TestParamInfo<CacheCase> &info) { return info.param.name; });

TEST(PageCache, ASmallerBudgetDropsTheFarthestFirst)
{
    PageCache cache(4 * kPicture);
    for (int p : {2, 3, 4, 5})
        ASSERT_TRUE(cache.Insert(picture(p), 3, 3));
    cache.SetBudget(2 * kPicture, 3, 3);
    EXPECT_TRUE(cache.Find(3));
    EXPECT_TRUE(cache.Find(2) || cache.Find(4));
    EXPECT_FALSE(cache.Find(5));
    EXPECT_EQ(cache.Bytes(), 2 * kPicture);
}

}  // namespace
