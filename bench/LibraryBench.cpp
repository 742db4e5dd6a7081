// Speed of what the palette does on every keystroke (filter and order the library) and
// of loading and saving the library, over generated libraries of 25 to 100,000 prompts.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GeneratedLibrary.h"
#include "fakes/TestEnvironment.h"
#include "library/PromptPersistenceService.h"
#include "library/PromptSearchService.h"

namespace quorvel {
namespace {

// One process-wide environment: the log and the clock that the library code reads.
TestEnvironment& environment() {
    static TestEnvironment env;
    return env;
}

const std::vector<Prompt>& library(std::size_t count) {
    static std::map<std::size_t, std::vector<Prompt>> libraries;
    auto found = libraries.find(count);
    if (found == libraries.end()) found = libraries.emplace(count, generateLibrary(environment(), count)).first;
    return found->second;
}

// Filtering includes building the log entries it queued, which the main loop does right
// after, on the same thread.
void filter(benchmark::State& state, const char* searchText, PaletteSortMode mode) {
    TestEnvironment& env = environment();
    const auto& prompts = library(static_cast<std::size_t>(state.range(0)));
    const PromptSearchService service(env.clock, env.preferences);
    std::size_t found = 0;
    for (auto _ : state) {
        auto result = service.filterPrompts(prompts, searchText, mode);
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

#define LIBRARY_SIZES ->Arg(25)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_FilterEmptySmart) LIBRARY_SIZES;
BENCHMARK(BM_FilterEmptyManual) LIBRARY_SIZES;
BENCHMARK(BM_FilterOneLetter) LIBRARY_SIZES;
BENCHMARK(BM_FilterThreeLetters) LIBRARY_SIZES;
BENCHMARK(BM_FilterTag) LIBRARY_SIZES;

// Reading the stored library back: JSON parsing and strict decoding of every prompt.
void BM_LoadLibrary(benchmark::State& state) {
    TestEnvironment& env = environment();
    PromptPersistenceService persistence(env.preferences, env.clock, env.uuids);
    persistence.savePrompts(library(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto loaded = persistence.loadPrompts();
        benchmark::DoNotOptimize(loaded);
        env.loop.runUntilIdle();
    }
    state.SetComplexityN(state.range(0));
}

void BM_SaveLibrary(benchmark::State& state) {
    TestEnvironment& env = environment();
    PromptPersistenceService persistence(env.preferences, env.clock, env.uuids);
    const auto& prompts = library(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        persistence.savePrompts(prompts);
        env.loop.runUntilIdle();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_LoadLibrary) LIBRARY_SIZES;
BENCHMARK(BM_SaveLibrary) LIBRARY_SIZES;

}  // namespace
}  // namespace quorvel
