// Speed of what the palette does on every keystroke (filter and order the library) and
// over generated libraries of 25 to 100,000 prompts, in English and with accented, CJK and
// emoji text.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GeneratedLibrary.h"
#include "fakes/TestEnvironment.h"
#include "library/PromptSearchService.h"

namespace quorvel {
namespace {

// One process-wide environment: the log and the clock that the library code reads.
TestEnvironment& environment() {
    static TestEnvironment env;
    return env;
}

const std::vector<Prompt>& library(std::size_t count, LibraryScript script = LibraryScript::english) {
    static std::map<std::pair<std::size_t, LibraryScript>, std::vector<Prompt>> libraries;
    const auto key = std::pair(count, script);
    auto found = libraries.find(key);
    if (found == libraries.end()) found = libraries.emplace(key, generateLibrary(environment(), count, script)).first;
    return found->second;
}

// Filtering includes building the log entries it queued, which the main loop does right
// after, on the same thread.
// The palette's service lives as long as the store, so from the second keystroke on the
// prompts' texts are already folded; `firstSearch` measures a fresh service each time
// (the first search after start-up, or after every prompt changed).
void filter(benchmark::State& state, const char* searchText, PaletteSortMode mode, LibraryScript script = LibraryScript::english,
            bool firstSearch = false) {
    TestEnvironment& env = environment();
    const auto& prompts = library(static_cast<std::size_t>(state.range(0)), script);
    auto service = std::make_unique<PromptSearchService>(env.clock, env.preferences);
    service->filterPrompts(prompts, searchText, mode);
    env.loop.runUntilIdle();
    std::size_t found = 0;
    for (auto _ : state) {
        if (firstSearch) {
            state.PauseTiming();
            service = std::make_unique<PromptSearchService>(env.clock, env.preferences);
            state.ResumeTiming();
        }
        auto result = service->filterPrompts(prompts, searchText, mode);
        found = result.size();
        benchmark::DoNotOptimize(result);
        env.loop.runUntilIdle();
    }
    state.counters["matches"] = static_cast<double>(found);
    state.SetComplexityN(state.range(0));
}

void BM_FilterEmptySmart(benchmark::State& state) { filter(state, "", PaletteSortMode::smart); }
void BM_FilterEmptyManual(benchmark::State& state) { filter(state, "", PaletteSortMode::manual); }
void BM_FilterOneLetter(benchmark::State& state) { filter(state, "e", PaletteSortMode::smart); }
void BM_FilterThreeLetters(benchmark::State& state) { filter(state, "pro", PaletteSortMode::smart); }
void BM_FilterTag(benchmark::State& state) { filter(state, "#test", PaletteSortMode::smart); }
// Three letters typed into non-English libraries: accents, CJK, and English mixed with emoji.
void BM_FilterThreeLettersAccented(benchmark::State& state) {
    filter(state, "rés", PaletteSortMode::smart, LibraryScript::accented);
}
void BM_FilterThreeLettersCjk(benchmark::State& state) { filter(state, "テスト", PaletteSortMode::smart, LibraryScript::cjk); }
void BM_FilterThreeLettersEmoji(benchmark::State& state) {
    filter(state, "pro", PaletteSortMode::smart, LibraryScript::emoji);
}
void BM_FilterThreeLettersAccentedFirstSearch(benchmark::State& state) {
    filter(state, "rés", PaletteSortMode::smart, LibraryScript::accented, true);
}

#define LIBRARY_SIZES ->Arg(25)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_FilterEmptySmart) LIBRARY_SIZES;
BENCHMARK(BM_FilterEmptyManual) LIBRARY_SIZES;
BENCHMARK(BM_FilterOneLetter) LIBRARY_SIZES;
BENCHMARK(BM_FilterThreeLetters) LIBRARY_SIZES;
BENCHMARK(BM_FilterTag) LIBRARY_SIZES;
BENCHMARK(BM_FilterThreeLettersAccented) LIBRARY_SIZES;
BENCHMARK(BM_FilterThreeLettersCjk) LIBRARY_SIZES;
BENCHMARK(BM_FilterThreeLettersEmoji) LIBRARY_SIZES;
BENCHMARK(BM_FilterThreeLettersAccentedFirstSearch) LIBRARY_SIZES;

}  // namespace
}  // namespace quorvel
