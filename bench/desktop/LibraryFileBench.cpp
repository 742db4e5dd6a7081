// Speed of the library on disk: loading it at start-up and saving it, through the real
// prompts.json, over generated libraries of 25 to 50,000 prompts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "DiskLibraryFile.h"
#include "GeneratedLibrary.h"
#include "fakes/TestEnvironment.h"
#include "library/PromptPersistenceService.h"
#include "library/PromptStore.h"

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

// The library through its real file, in a folder of its own for the run.
class LibraryOnDisk {
public:
    explicit LibraryOnDisk(std::size_t count)
        : folder_(std::filesystem::temp_directory_path() / ("quorvel-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        DiskLibraryFile file(environment().loop, path());
        PromptPersistenceService persistence(environment().preferences, file, environment().uuids);
        persistence.savePrompts(library(count));
        persistence.waitForWrites();
        environment().loop.runUntilIdle();
    }
    ~LibraryOnDisk() { std::filesystem::remove_all(folder_); }

    std::filesystem::path path() const { return folder_ / DiskLibraryFile::fileName; }

private:
    std::filesystem::path folder_;
};

// Start-up's share: reading prompts.json and decoding every prompt, as the store does
// when it is made.
void BM_LoadLibrary(benchmark::State& state) {
    TestEnvironment& env = environment();
    const LibraryOnDisk disk(static_cast<std::size_t>(state.range(0)));
    BuiltInPrompts builtIns(env.uuids, env.clock);
    env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), BuiltInPrompts::version);
    for (auto _ : state) {
        DiskLibraryFile file(env.loop, disk.path());
        auto store = std::make_unique<PromptStore>(env.loop, env.clock, env.uuids, env.preferences, file, builtIns);
        benchmark::DoNotOptimize(store->prompts.get().data());
        // Letting the library go is no part of start-up.
        state.PauseTiming();
        env.loop.runUntilIdle();
        store.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// Saving the library again and again; `wholeSave` counts the writing thread's work too
// (encoding, writing, syncing, renaming), else only the main thread's share.
void saveLibrary(benchmark::State& state, bool wholeSave) {
    TestEnvironment& env = environment();
    const LibraryOnDisk disk(static_cast<std::size_t>(state.range(0)));
    DiskLibraryFile file(env.loop, disk.path());
    PromptPersistenceService persistence(env.preferences, file, env.uuids);
    const auto& prompts = library(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        persistence.savePrompts(prompts);
        if (!wholeSave) state.PauseTiming();
        persistence.waitForWrites();
        env.loop.runUntilIdle();
        if (!wholeSave) state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// The main thread's share of a save: the copy handed to the writing thread.
void BM_SaveLibraryMainThread(benchmark::State& state) { saveLibrary(state, false); }
void BM_SaveLibraryToDisk(benchmark::State& state) { saveLibrary(state, true); }

#define DISK_SIZES ->Arg(25)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_LoadLibrary) DISK_SIZES;
BENCHMARK(BM_SaveLibraryMainThread) DISK_SIZES;
BENCHMARK(BM_SaveLibraryToDisk) DISK_SIZES;

}  // namespace
}  // namespace quorvel
