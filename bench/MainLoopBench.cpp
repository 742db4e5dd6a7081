// Speed of the tests' virtual main loop when many timers wait: running the next task
// must not read every waiting one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "fakes/FakeMainLoop.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

void BM_FakeMainLoopRunsOneTaskBesideWaitingTimers(benchmark::State& state) {
    FakeMainLoop loop;
    std::vector<TimerHandle> waiting;
    for (std::int64_t i = 0; i < state.range(0); ++i) waiting.push_back(loop.postAfter(1h + Milliseconds(i), [] {}));
    for (auto _ : state) {
        loop.post([] {});
        loop.runUntilIdle();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_FakeMainLoopRunsOneTaskBesideWaitingTimers)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace quorvel
