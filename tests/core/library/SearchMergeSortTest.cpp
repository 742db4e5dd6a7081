/*
 * Compares stableMergeSort with std::stable_sort on random keyed items. It also checks that
 * comparisons which break strict weak ordering still finish, with every item present exactly once
 * and within a comparison budget. Each item carries its input position, so both stability and the
 * permutation can be verified.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "library/StableMergeSort.h"

namespace quorvel {
namespace {

// (key, position in the input): the position shows whether equal keys kept their order.
using Item = std::pair<int, int>;

// Keys run from 0 to distinctKeys - 1. With one key every item ties, and only stability decides
// the order.
std::vector<Item> randomItems(std::mt19937& random, int count, int distinctKeys) {
    std::uniform_int_distribution<int> key(0, distinctKeys - 1);
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) items.emplace_back(key(random), i);
    return items;
}

TEST(StableMergeSortTest, GivesTheStableSortResultForAStrictWeakOrdering) {
    std::mt19937 random(7);
    // Counts near 16 and 32 probe the edges of runs and merges, and 4099 leaves a ragged last run.
    for (const int count : {0, 1, 2, 15, 16, 17, 31, 33, 100, 1000, 4099}) {
        for (const int distinctKeys : {1, 3, 1000}) {
            auto items = randomItems(random, count, distinctKeys);
            auto expected = items;
            const auto byKey = [](const Item& a, const Item& b) { return a.first < b.first; };
            std::stable_sort(expected.begin(), expected.end(), byKey);
            stableMergeSort(items, byKey);
            EXPECT_EQ(items, expected) << count << " items, " << distinctKeys << " keys";
        }
    }
}

TEST(StableMergeSortTest, AnArbitraryComparisonStillEndsInAPermutationWithBoundedWork) {
    std::mt19937 random(11);
    for (const int count : {2, 17, 500, 5000}) {
        auto items = randomItems(random, count, count);
        long comparisons = 0;
        std::bernoulli_distribution coin(0.5);
        // Answers at random, so it is neither irreflexive, asymmetric nor transitive.
        stableMergeSort(items, [&](const Item&, const Item&) {
            ++comparisons;
            return coin(random);
        });
        std::vector<int> positions;
        for (const Item& item : items) positions.push_back(item.second);
        std::sort(positions.begin(), positions.end());
        // The sorted positions must be exactly 0 to count-1, so no item is lost or duplicated.
        for (int i = 0; i < count; ++i) ASSERT_EQ(positions[i], i);
        EXPECT_LE(comparisons, 16L * count + 2L * count * 13);  // runs of 16, then at most log2 passes
    }
}

TEST(StableMergeSortTest, ACyclicPreferenceFinishes) {
    // Rock beats scissors beats paper beats rock.
    std::vector<Item> items;
    for (int i = 0; i < 300; ++i) items.emplace_back(i % 3, i);
    // a goes first when b's key is the next one round the cycle, so no consistent order exists;
    // the sort must still finish with all 300 items.
    stableMergeSort(items, [](const Item& a, const Item& b) { return (a.first + 1) % 3 == b.first; });
    EXPECT_EQ(items.size(), 300u);
}

}  // namespace
}  // namespace quorvel
