#include <benchmark/benchmark.h>

#include "common/Json.h"
#include "library/PromptPersistenceService.h"

namespace quorvel {
namespace {

// `count` small objects side by side in one array: the width of a file, not its depth,
// which a parser that searches each object's container at its end pays for quadratically.
std::string wideArray(std::int64_t count) {
    std::string text = "[";
    for (std::int64_t index = 0; index < count; ++index) text += index == 0 ? "{\"k\":[1]}" : ",{\"k\":[1]}";
    return text + "]";
}

void BM_ParseWideJson(benchmark::State& state) {
    const std::string text = "{\"unknown\": " + wideArray(state.range(0)) + "}";
    for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
    state.SetComplexityN(state.range(0));
}

// A prompt whose member of another version holds a wide array.
void BM_DecodeLibraryWithAWideUnknownMember(benchmark::State& state) {
    const std::string text = "[{\"notes\": " + wideArray(state.range(0)) + "}]";
    for (auto _ : state) benchmark::DoNotOptimize(decodePrompts(text));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ParseWideJson)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(BM_DecodeLibraryWithAWideUnknownMember)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

}  // namespace
}  // namespace quorvel
