#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "fakes/FakeClock.h"
#include "platform/MainLoop.h"

namespace quorvel {

// A main loop on virtual time. Nothing runs until the test calls runUntilIdle() or
// advance(); tasks run in due-time order, ties in posting order. A linked FakeClock
// moves with the virtual time, so a task sees the time it was due at. The queue is a
// heap, so finding the next task does not read the others: a test may keep thousands of
// timers waiting.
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
        Milliseconds due{0};
        std::uint64_t sequence = 0;  // posting order
        Task task;
        std::shared_ptr<TimerState> state;
        Milliseconds interval{0};  // zero for one-shot tasks
    };

    // The heap's order: `a` comes after `b` when it is due later, or at the same time but posted later.
    static bool comesAfter(const Scheduled& a, const Scheduled& b);
    std::shared_ptr<TimerState> schedule(Milliseconds due, Task task, Milliseconds interval);
    void push(Milliseconds due, Task task, std::shared_ptr<TimerState> state, Milliseconds interval);
    void dropCancelledTimers();
    bool runNextDueBy(Milliseconds limit);
    void moveTo(Milliseconds time);

    FakeClock* clock_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    // A heap whose front is the task due first (by due time, then posting order).
    // Cancelled timers stay in it until they come to the front, or until they make up
    // half of it; `compactedSize_` is its size after the last such clean-up.
    std::vector<Scheduled> queue_;
    std::size_t compactedSize_ = 0;
    std::uint64_t sequence_ = 0;
    Milliseconds now_{0};
};

}  // namespace quorvel
