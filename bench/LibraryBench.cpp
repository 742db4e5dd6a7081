// Speed of what the palette does on every keystroke (filter and order the library) and
// of loading and saving the library, over generated libraries of 25 to 100,000 prompts.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes/TestEnvironment.h"
#include "library/PromptPersistenceService.h"
#include "library/PromptSearchService.h"

namespace quorvel {
namespace {

const std::vector<std::string> kWords = {
    "analyze",  "review",  "design",   "test",      "refactor",   "explain", "debug",     "document", "optimize",
    "security", "pattern", "system",   "trade-off", "constraint", "edge",    "case",      "clean",    "code",
    "quality",  "step",    "reason",   "plan",      "prototype",  "api",     "error",     "handling", "coverage",
    "profile",  "measure", "critique", "teach",     "structure",  "module",  "interface", "contract", "state",
    "cache",    "thread",  "memory",   "latency",   "failure",    "recover", "validate",  "input",    "output"};
const std::vector<std::string> kCategories = {"Deep Thinking", "Code Quality", "Testing",     "Debugging",
                                              "Review",        "Architecture", "Performance", "Security",
                                              "Documentation", "Productivity"};

// One process-wide environment: the log and the clock that the library code reads.
TestEnvironment& environment() {
    static TestEnvironment env;
    return env;
}

std::string sentence(std::mt19937& random, int words) {
    std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0) text += ' ';
        text += kWords[pick(random)];
    }
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

// A library that looks like a real one, only larger: short titles, a few sentences of
// content, three tags, a category, uses spread over the last two weeks.
std::vector<Prompt> generateLibrary(std::size_t count) {
    TestEnvironment& env = environment();
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_int_distribution<std::size_t> word(0, kWords.size() - 1);
    std::uniform_int_distribution<std::size_t> category(0, kCategories.size() - 1);
    std::uniform_int_distribution<int> uses(0, 40);
    std::uniform_real_distribution<double> hoursAgo(0.0, 24.0 * 14);
    std::vector<Prompt> prompts;
    prompts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Date now = env.clock.now();
        Prompt prompt(env.uuids, env.uuids.newUuid(), sentence(random, 3), sentence(random, 25),
                      {kWords[word(random)], kWords[word(random)], kWords[word(random)]}, kCategories[category(random)],
                      Enhancement::standard(PlacementMode::cursor), false, i % 50 == 0, std::nullopt, now,
                      now.addingSeconds(-3600.0 * hoursAgo(random)), uses(random), {}, static_cast<std::int64_t>(i));
        prompts.push_back(std::move(prompt));
    }
    env.loop.runUntilIdle();
    return prompts;
}

const std::vector<Prompt>& library(std::size_t count) {
    static std::map<std::size_t, std::vector<Prompt>> libraries;
    auto found = libraries.find(count);
    if (found == libraries.end()) found = libraries.emplace(count, generateLibrary(count)).first;
    return found->second;
}

// Filtering includes building the log entries it queued, which the main loop does right
// after, on the same thread.
void filter(benchmark::State& state, const char* searchText, PaletteSortMode mode) {
    TestEnvironment& env = environment();
    const auto& prompts = library(static_cast<std::size_t>(state.range(0)));
    const PromptSearchService service(env.clock);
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
