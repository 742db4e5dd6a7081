#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "fakes/FakeClock.h"
#include "platform/MainLoop.h"

namespace quorvel {

// A main loop on virtual time. Nothing runs until the test calls runUntilIdle() or
// advance(); tasks run in due-time order, ties in posting order. A linked FakeClock
// moves with the virtual time, so a task sees the time it was due at.
class FakeMainLoop final : public MainLoop {
public:
    explicit FakeMainLoop(FakeClock* clock = nullptr);

    void post(Task task) override;
    TimerHandle postAfter(Milliseconds delay, Task task) override;
    TimerHandle repeatEvery(Milliseconds interval, Task task) override;
    bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

    // Runs every task that is due now, including tasks those tasks post for now.
    void runUntilIdle();
    // Moves virtual time forward by `duration`, running each task as its time comes.
    void advance(Milliseconds duration);

    Milliseconds elapsed() const { return now_; }
    // Tasks and active timers still waiting, due now or later.
    std::size_t pendingCount() const;

private:
    struct Scheduled {
        Task task;
        std::shared_ptr<TimerState> state;
        Milliseconds interval{0};  // zero for one-shot tasks
    };
    using Key = std::pair<Milliseconds, std::uint64_t>;  // due time, posting order

    std::shared_ptr<TimerState> schedule(Milliseconds due, Task task, Milliseconds interval);
    bool runNextDueBy(Milliseconds limit);
    void moveTo(Milliseconds time);

    FakeClock* clock_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::map<Key, Scheduled> queue_;
    std::uint64_t sequence_ = 0;
    Milliseconds now_{0};
};

}  // namespace quorvel
