/*
 * Checks FlatTable, a table with integer keys, through insert, find, size, reserve and clear. The
 * parameterised test takes a KeySet, inserts its keys with their positions as values, then looks
 * up those keys and others that were left out. The sets are chosen to collide, to cluster and to
 * make the table grow. The plain tests after it cover an empty table, a repeated key, and a table
 * that is reserved and then cleared.
 */
#include "FlatTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using zembalctl::FlatTable;

namespace {

// Keys put in a table together, and keys it must then not find.
struct KeySet {
    std::string name;
    std::vector<int32_t> keys;
    std::vector<int32_t> absent;
};

// Gives count keys, step apart: range(0, 12, 16) is 0, 16 and so on up to 176, so 192 is the next
// one and must not be found.
std::vector<int32_t> range(int32_t from, int32_t count, int32_t step = 1)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(from + i * step);
    return out;
}

std::vector<int32_t> randomKeys(size_t count)
{
    // The fixed seed yields the same keys on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<int32_t> out;
    while (out.size() < count) {
        const auto key = int32_t(random());
        if (std::find(out.begin(), out.end(), key) == out.end())
            out.push_back(key);
    }
    return out;
}

class FlatTableKeys : public ::testing::TestWithParam<KeySet> {};

TEST_P(FlatTableKeys, FindsEveryKeyWithItsValueAndNoOther)
{
    const KeySet &set = GetParam();
    FlatTable<int> table;
    for (size_t i = 0; i < set.keys.size(); ++i) {
        bool added = false;
        EXPECT_EQ(table.insert(set.keys[i], int(i), added), int(i));
        // The keys of one set must differ: a repeated key would come back with added false and its
        // first position as value.
        EXPECT_TRUE(added) << set.keys[i];
    }
    EXPECT_EQ(table.size(), set.keys.size());
    for (size_t i = 0; i < set.keys.size(); ++i) {
        const int *value = table.find(set.keys[i]);
        ASSERT_NE(value, nullptr) << set.keys[i];
        EXPECT_EQ(*value, int(i)) << set.keys[i];
    }
    for (int32_t key : set.absent)
        EXPECT_EQ(table.find(key), nullptr) << key;
}

// A table of 16 slots first: keys 16 apart share a home slot; consecutive keys
// take neighbouring ones, so a cluster of shared homes pushes them along; the
// high half of a key is folded into its home.
INSTANTIATE_TEST_SUITE_P(
    Keys, FlatTableKeys,
    ::testing::Values(
        KeySet{"consecutive", range(1, 10), {0, 11, -1}}, KeySet{"one_home", range(0, 12, 16), {192, 208, 1, 17}},
        KeySet{"shared_homes_among_neighbours", {0, 16, 1, 32, 17, 2, 48, 3}, {4, 33, 64, 18}},
        KeySet{"high_halves", {0x10000, 0x20000, 1, 2, int32_t(0x80000000), -1, -65536}, {0x30000, 3, 0x10001, -2}},
        KeySet{"grown_to_thousands", range(0, 5000, 3), {1, 2, 15000, -3}}, KeySet{"random", randomKeys(3000), {}}),
    [](const ::testing::TestParamInfo<KeySet> &info) { return info.param.name; });

TEST(FlatTable, AnEmptyTableFindsNothing)
{
    FlatTable<int> table;
    EXPECT_EQ(table.find(0), nullptr);
    EXPECT_EQ(table.size(), 0u);
}

TEST(FlatTable, AKeyAddedAgainKeepsItsFirstValue)
{
    FlatTable<int> table;
    bool added = false;
    table.insert(5, 50, added);
    int &again = table.insert(5, 99, added);
    EXPECT_FALSE(added);
    EXPECT_EQ(again, 50);
    // The reference points into the table, so a write through it is what find returns next.
    again = 51;
    EXPECT_EQ(*table.find(5), 51);
    EXPECT_EQ(table.size(), 1u);
}

TEST(FlatTable, KeepsItsKeysWhenRoomIsReservedAndForgetsThemWhenCleared)
{
    FlatTable<int> table;
    bool added = false;
    for (int32_t key = 0; key < 20; ++key)
        table.insert(key * 16, key, added);
    table.reserve(10000);
    for (int32_t key = 0; key < 20; ++key)
        ASSERT_NE(table.find(key * 16), nullptr) << key;
    // Key 304 went in last with 19; finding 19 shows that values stay with their keys when the
    // table makes room.
    EXPECT_EQ(*table.find(19 * 16), 19);

    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(0), nullptr);
    EXPECT_EQ(table.find(16), nullptr);
    // Key 16 held 1 before the clear, so added being true and the value 7 show that nothing of the
    // old entry is left.
    table.insert(16, 7, added);
    EXPECT_TRUE(added);
    EXPECT_EQ(*table.find(16), 7);
    EXPECT_EQ(table.find(0), nullptr);
}

}  // namespace
