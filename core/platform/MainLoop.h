#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace quorvel {

using Milliseconds = std::chrono::milliseconds;

// Shared between a scheduled timer and its handle: the loop skips a timer whose
// state is no longer active.
struct TimerState {
    std::atomic<bool> active{true};
    // Set by a loop whose timers hold resources: run when the handle cancels the timer.
    std::function<void()> stop;
};

// Owns a scheduled timer: destroying or reassigning the handle cancels it, so a
// closure never outlives the object that holds the handle.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<TimerState> state) : state_(std::move(state)) {}
    TimerHandle(TimerHandle&& other) noexcept = default;
    TimerHandle& operator=(TimerHandle&& other) noexcept {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { cancel(); }

    void cancel() {
        if (state_) {
            state_->active = false;
            if (state_->stop) std::exchange(state_->stop, nullptr)();
        }
        state_.reset();
    }
    // True while the timer can still fire: a one-shot timer stops being active once it ran.
    bool isActive() const { return state_ && state_->active; }

private:
    std::shared_ptr<TimerState> state_;
};

// The main thread's task queue. All program state is touched on the main thread;
// other threads reach it through post().
class MainLoop {
public:
    using Task = std::function<void()>;

    virtual ~MainLoop() = default;

    // Queues a task to run on the main thread after the current one. Safe from any thread.
    virtual void post(Task task) = 0;
    // Runs a task once after a delay. Main thread only.
    virtual TimerHandle postAfter(Milliseconds delay, Task task) = 0;
    // Runs a task every interval until the handle is cancelled. Main thread only.
    virtual TimerHandle repeatEvery(Milliseconds interval, Task task) = 0;
    virtual bool isMainThread() const = 0;
};

}  // namespace quorvel
