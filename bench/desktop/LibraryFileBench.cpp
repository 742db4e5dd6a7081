// Speed of the library on disk: loading it at start-up and saving it, through the real
// prompts.json, over generated libraries of 25 to 50,000 prompts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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

std::map<std::size_t, std::vector<Prompt>>& libraries() {
    static std::map<std::size_t, std::vector<Prompt>> generated;
    return generated;
}

const std::vector<Prompt>& library(std::size_t count) {
    auto found = libraries().find(count);
    if (found == libraries().end()) found = libraries().emplace(count, generateLibrary(environment(), count)).first;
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
    // Shared with the save, as the store's library is.
    const auto prompts = std::make_shared<const std::vector<Prompt>>(library(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        persistence.savePrompts(prompts);
        if (!wholeSave) state.PauseTiming();
        persistence.waitForWrites();
        env.loop.runUntilIdle();
        if (!wholeSave) state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// The main thread's share of a save: handing the library to the writing thread.
void BM_SaveLibraryMainThread(benchmark::State& state) { saveLibrary(state, false); }
void BM_SaveLibraryToDisk(benchmark::State& state) { saveLibrary(state, true); }

// Resets the process's peak resident memory, so that the next reading is of what follows.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The process's peak resident memory since the last reset, in megabytes.
double peakMemoryMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// Another program edits one prompt of the library on disk (unless the second argument
// is 0), then a paste records a use here: the save finds the file changed, merges it on
// the writing thread and writes the result; the main loop only hands the library over
// and takes the result. Counted: the longest the main loop was held, the resident memory
// of the library loaded, and the peak resident memory of the round.
void BM_PasteAfterAnOutsideEdit(benchmark::State& state) {
    TestEnvironment& env = environment();
    const auto count = static_cast<std::size_t>(state.range(0));
    const LibraryOnDisk disk(count);
    std::string edited;
    {
        std::vector<Prompt> theirs = library(count);
        theirs[count / 2].content += " Edited elsewhere.";
        edited = encodePrompts(theirs).text;
    }
    // The program holds its library once, in the store.
    libraries().erase(count);
    BuiltInPrompts builtIns(env.uuids, env.clock);
    env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), BuiltInPrompts::version);
    DiskLibraryFile file(env.loop, disk.path());
    PromptStore store(env.loop, env.clock, env.uuids, env.preferences, file, builtIns);
    env.loop.advance(PromptStore::kSaveDelay);
    file.waitForSaves();
    env.loop.runUntilIdle();
    resetPeakMemory();
    state.counters["loaded_resident_mb"] = peakMemoryMegabytes();
    const bool editedElsewhere = state.range(1) != 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration longest{};
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (editedElsewhere) {
            std::ofstream(disk.path().string() + ".incoming", std::ios::binary) << edited;
            std::filesystem::rename(disk.path().string() + ".incoming", disk.path());
        }
        resetPeakMemory();
        state.ResumeTiming();

        const auto pasted = Clock::now();
        store.recordUsage(store.prompts.get()[0]);
        env.loop.advance(PromptStore::kSaveDelay);
        const auto queued = Clock::now();
        file.waitForSaves();
        const auto written = Clock::now();
        env.loop.runUntilIdle();
        const auto taken = Clock::now();

        longest = std::max({longest, queued - pasted, taken - written});
        peak = std::max(peak, peakMemoryMegabytes());
    }
    state.counters["main_loop_longest_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["peak_resident_mb"] = peak;
}

// A whole run of the program over a library of `state.range(0)` prompts, through its real
// store and file: the start, another program renaming over the file a version in which
// `state.range(1)` prompts are edited, then two uses, each saved (merged with that version
// first). Counted: the peak resident memory of the run, and the longest the main loop was
// held by a use, its save or the taking of the merge (the start's reading is start-up's).
void BM_RunWithAnOutsideEdit(benchmark::State& state) {
    TestEnvironment& env = environment();
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto editedCount = static_cast<std::size_t>(state.range(1));
    const LibraryOnDisk disk(count);
    const std::filesystem::path original = disk.path().string() + ".original";
    const std::filesystem::path theirs = disk.path().string() + ".theirs";
    std::filesystem::copy_file(disk.path(), original);
    {
        std::vector<Prompt> edited = library(count);
        for (std::size_t index = 0; index < editedCount; ++index) edited[index].content += " Edited elsewhere.";
        std::ofstream(theirs, std::ios::binary) << encodePrompts(edited).text;
    }
    // Only the running program holds a library.
    libraries().erase(count);
    BuiltInPrompts builtIns(env.uuids, env.clock);
    env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), BuiltInPrompts::version);
    using Clock = std::chrono::steady_clock;
    Clock::duration longest{};
    double peak = 0;
    const auto timed = [&longest](const std::function<void()>& step) {
        const auto started = Clock::now();
        step();
        longest = std::max(longest, Clock::now() - started);
    };
    // The saves due, their writes, and what the main loop does once they have ended.
    const auto runSaves = [&](DiskLibraryFile& file) {
        for (int round = 0; round < 3; ++round) {
            timed([&] { env.loop.advance(PromptStore::kSaveDelay); });
            file.waitForSaves();
            timed([&] { env.loop.runUntilIdle(); });
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(original, disk.path(), std::filesystem::copy_options::overwrite_existing);
        resetPeakMemory();
        state.ResumeTiming();
        {
            DiskLibraryFile file(env.loop, disk.path());
            PromptStore store(env.loop, env.clock, env.uuids, env.preferences, file, builtIns);
            runSaves(file);
            std::filesystem::copy_file(theirs, disk.path().string() + ".incoming");
            std::filesystem::rename(disk.path().string() + ".incoming", disk.path());
            for (std::size_t use = 0; use < 2; ++use) {
                timed([&] { store.recordUsage(store.prompts.get()[use]); });
                runSaves(file);
            }
            peak = std::max(peak, peakMemoryMegabytes());
        }
        env.loop.runUntilIdle();
    }
    std::filesystem::remove(original);
    std::filesystem::remove(theirs);
    state.counters["main_loop_longest_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["peak_resident_mb"] = peak;
}

#define DISK_SIZES ->Arg(25)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_LoadLibrary) DISK_SIZES;
// Its share is so small that, with the writes' time left out, the default would take
// thousands of whole saves.
BENCHMARK(BM_SaveLibraryMainThread) DISK_SIZES->Iterations(10);
BENCHMARK(BM_SaveLibraryToDisk) DISK_SIZES;
BENCHMARK(BM_RunWithAnOutsideEdit)
    ->Args({50000, 1})
    ->Args({50000, 50000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteAfterAnOutsideEdit)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
