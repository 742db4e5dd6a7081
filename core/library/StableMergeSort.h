#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace quorvel {

// Sorts `items` stably: an element moves before an earlier one only when
// less(later, earlier) holds. Unlike std::sort and std::stable_sort, it asks nothing of
// `less`: with a comparison that is not a strict weak ordering (an intransitive tie
// rule, say) it still finishes after O(n log n) comparisons, never reads outside the
// list and leaves a permutation of the input. With a strict weak ordering its result
// is the one std::stable_sort gives.
// `scratch` is working space; a caller that sorts often can keep it to spare the allocation.
template <typename T, typename Less>
void stableMergeSort(std::vector<T>& items, Less less, std::vector<T>& scratch) {
    const std::size_t count = items.size();
    if (count < 2) return;

    // Short runs by insertion: each element moves left while it precedes its neighbour,
    // and stops at the start of its run whatever `less` answers.
    constexpr std::size_t kRun = 16;
    for (std::size_t runStart = 0; runStart < count; runStart += kRun) {
        const std::size_t runEnd = std::min(runStart + kRun, count);
        for (std::size_t i = runStart + 1; i < runEnd; ++i) {
            std::size_t j = i;
            while (j > runStart && less(items[i], items[j - 1])) --j;
            if (j == i) continue;
            T moving = std::move(items[i]);
            for (std::size_t k = i; k > j; --k) items[k] = std::move(items[k - 1]);
            items[j] = std::move(moving);
        }
    }

    // Then merge neighbouring runs of doubling width; every step takes exactly one
    // element from a side that still has one, so each pass ends after `count` steps.
    scratch.resize(count);
    std::vector<T>* from = &items;
    std::vector<T>* to = &scratch;
    for (std::size_t width = kRun; width < count; width *= 2) {
        for (std::size_t left = 0; left < count; left += 2 * width) {
            const std::size_t middle = std::min(left + width, count);
            const std::size_t right = std::min(left + 2 * width, count);
            std::size_t a = left;
            std::size_t b = middle;
            std::size_t out = left;
            while (a < middle && b < right) {
                // The right element goes first only when it strictly precedes: stability.
                if (less((*from)[b], (*from)[a])) {
                    (*to)[out++] = std::move((*from)[b++]);
                } else {
                    (*to)[out++] = std::move((*from)[a++]);
                }
            }
            while (a < middle) (*to)[out++] = std::move((*from)[a++]);
            while (b < right) (*to)[out++] = std::move((*from)[b++]);
        }
        std::swap(from, to);
    }
    if (from != &items) items.swap(scratch);
}

template <typename T, typename Less>
void stableMergeSort(std::vector<T>& items, Less less) {
    std::vector<T> scratch;
    stableMergeSort(items, less, scratch);
}

}  // namespace quorvel
