#include "fakes/FakeMainLoop.h"

#include <algorithm>

namespace quorvel {

FakeMainLoop::FakeMainLoop(FakeClock* clock) : clock_(clock) {}

void FakeMainLoop::post(Task task) {
    std::lock_guard lock(mutex_);
    queue_.emplace(Key{now_, sequence_++}, Scheduled{std::move(task), std::make_shared<TimerState>(), Milliseconds{0}});
}

TimerHandle FakeMainLoop::postAfter(Milliseconds delay, Task task) {
    return TimerHandle(schedule(now_ + std::max(delay, Milliseconds{0}), std::move(task), Milliseconds{0}));
}

TimerHandle FakeMainLoop::repeatEvery(Milliseconds interval, Task task) {
    const Milliseconds step = std::max(interval, Milliseconds{1});
    return TimerHandle(schedule(now_ + step, std::move(task), step));
}

std::shared_ptr<TimerState> FakeMainLoop::schedule(Milliseconds due, Task task, Milliseconds interval) {
    auto state = std::make_shared<TimerState>();
    std::lock_guard lock(mutex_);
    queue_.emplace(Key{due, sequence_++}, Scheduled{std::move(task), state, interval});
    return state;
}

bool FakeMainLoop::runNextDueBy(Milliseconds limit) {
    Scheduled next;
    Milliseconds due;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(queue_, [](const auto& item) { return !item.second.state->active; });
        if (queue_.empty() || queue_.begin()->first.first > limit) return false;
        auto node = queue_.extract(queue_.begin());
        due = node.key().first;
        next = std::move(node.mapped());
    }
    moveTo(due);
    if (next.interval.count() > 0) {
        std::lock_guard lock(mutex_);
        queue_.emplace(Key{due + next.interval, sequence_++}, Scheduled{next.task, next.state, next.interval});
    } else {
        next.state->active = false;
    }
    next.task();
    return true;
}

void FakeMainLoop::moveTo(Milliseconds time) {
    if (time <= now_) return;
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
    moveTo(target);
}

std::size_t FakeMainLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return std::count_if(queue_.begin(), queue_.end(), [](const auto& item) { return item.second.state->active.load(); });
}

}  // namespace quorvel
