// Speed of what every merge with another program's version takes of each prompt: the
// digests of its fields, for the library both sides started from and for each prompt of
// the other program's version, over generated libraries of 1,000 to 50,000 prompts.
#include <benchmark/benchmark.h>

#include <vector>

#include "GeneratedLibrary.h"
#include "fakes/TestEnvironment.h"
#include "library/LibraryMerge.h"

namespace quorvel {
namespace {

void BM_LibraryBaseAndEachPromptNoted(benchmark::State& state) {
    static TestEnvironment env;
    const std::vector<Prompt> library = generateLibrary(env, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const LibraryBase base(library);
        TheirLibrary theirs;
        for (const Prompt& prompt : library) benchmark::DoNotOptimize(theirs.note(prompt, base));
    }
}

BENCHMARK(BM_LibraryBaseAndEachPromptNoted)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
