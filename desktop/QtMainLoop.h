#pragma once

#include <QObject>

#include "platform/MainLoop.h"

namespace quorvel {

// The main loop on Qt's event loop: posted tasks are queued invocations on an
// object of the main thread, timers are QTimers.
class QtMainLoop final : public MainLoop {
public:
    QtMainLoop();

    void post(Task task) override;
    TimerHandle postAfter(Milliseconds delay, Task task) override;
    TimerHandle repeatEvery(Milliseconds interval, Task task) override;
    bool isMainThread() const override;

    // QTimers still counting down; a cancelled timer is stopped at once.
    int runningTimerCount() const;

private:
    TimerHandle startTimer(Milliseconds interval, bool repeating, Task task);

    QObject context_;
};

}  // namespace quorvel
