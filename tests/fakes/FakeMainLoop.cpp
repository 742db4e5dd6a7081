/*
 * Keeps tasks in a heap ordered by due time, then sequence number; posting pushes under the mutex,
 * and runNextDueBy pops one due task, releases the lock, moves virtual time and the linked clock
 * to its due time, then runs it. A repeating timer is pushed again before each run, sharing its
 * TimerState, so cancelling it stops every later run. Cancelled entries are skipped when popped
 * and swept when the queue doubles past its last compacted size.
 */
#include "fakes/FakeMainLoop.h"

#include <algorithm>
#include <tuple>

namespace quorvel {

namespace {

// Small queues are never swept: with compactedSize_ 10 the sweep waits for 64 entries, with 40 it
// runs at 80.
constexpr std::size_t kMinimumCompactionSize = 64;

}  // namespace

FakeMainLoop::FakeMainLoop(FakeClock* clock) : clock_(clock) {}

void FakeMainLoop::post(Task task) {
    std::lock_guard lock(mutex_);
    // The fresh TimerState is held by no caller, so a posted task cannot be cancelled.
    push(now_, std::move(task), std::make_shared<TimerState>(), Milliseconds{0});
}

TimerHandle FakeMainLoop::postAfter(Milliseconds delay, Task task) {
    // A negative delay becomes zero, so nothing is due before now.
    return TimerHandle(schedule(now_ + std::max(delay, Milliseconds{0}), std::move(task), Milliseconds{0}));
}

TimerHandle FakeMainLoop::repeatEvery(Milliseconds interval, Task task) {
    // At zero the next run would be due at the same time forever, and runUntilIdle would never
    // return.
    const Milliseconds step = std::max(interval, Milliseconds{1});
    return TimerHandle(schedule(now_ + step, std::move(task), step));
}

std::shared_ptr<TimerState> FakeMainLoop::schedule(Milliseconds due, Task task, Milliseconds interval) {
    auto state = std::make_shared<TimerState>();
    std::lock_guard lock(mutex_);
    push(due, std::move(task), state, interval);
    return state;
}

bool FakeMainLoop::comesAfter(const Scheduled& a, const Scheduled& b) {
    return std::tie(a.due, a.sequence) > std::tie(b.due, b.sequence);
}

void FakeMainLoop::push(Milliseconds due, Task task, std::shared_ptr<TimerState> state, Milliseconds interval) {
    queue_.push_back(Scheduled{due, sequence_++, std::move(task), std::move(state), interval});
    std::push_heap(queue_.begin(), queue_.end(), comesAfter);
    if (queue_.size() >= std::max(2 * compactedSize_, kMinimumCompactionSize)) dropCancelledTimers();
}

// Rebuilds the heap without the cancelled timers, so that a test that cancels timers all
// the time (a debouncer) does not keep their closures alive.
void FakeMainLoop::dropCancelledTimers() {
    std::erase_if(queue_, [](const Scheduled& each) { return !each.state->active; });
    std::make_heap(queue_.begin(), queue_.end(), comesAfter);
    compactedSize_ = queue_.size();
}

bool FakeMainLoop::runNextDueBy(Milliseconds limit) {
    Scheduled next;
    {
        std::lock_guard lock(mutex_);
        while (true) {
            // Cancelled entries reaching the front are thrown away here; the loop stops at the
            // first active one.
            if (queue_.empty() || queue_.front().due > limit) return false;
            std::pop_heap(queue_.begin(), queue_.end(), comesAfter);
            next = std::move(queue_.back());
            queue_.pop_back();
            if (next.state->active) break;
        }
        // The next run is due at this run's due time plus the interval, not at now, so late
        // processing does not shift the schedule.
        if (next.interval.count() > 0) push(next.due + next.interval, next.task, next.state, next.interval);
    }
    // The lock is released first, so the task may post without blocking on the non-recursive
    // mutex.
    moveTo(next.due);
    // A one-shot goes inactive before it runs, so pendingCount no longer counts it while it runs.
    if (next.interval.count() == 0) next.state->active = false;
    next.task();
    return true;
}

void FakeMainLoop::moveTo(Milliseconds time) {
    // Time never moves back: a task due earlier than now runs at now.
    if (time <= now_) return;
    // The clock takes seconds: moving 1500 ms advances it by 1.5.
    if (clock_) clock_->advance(std::chrono::duration<double>(time - now_).count());
    now_ = time;
}

void FakeMainLoop::runUntilIdle() {
    while (runNextDueBy(now_)) {
    }
}

void FakeMainLoop::advance(Milliseconds duration) {
    const Milliseconds target = now_ + duration;
    while (runNextDueBy(target)) {
    }
    // Time reaches the target even when no task was due, so elapsed() grows by the whole duration.
    moveTo(target);
}

std::size_t FakeMainLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return std::count_if(queue_.begin(), queue_.end(), [](const Scheduled& each) { return each.state->active.load(); });
}

}  // namespace quorvel
