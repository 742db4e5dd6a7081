/*
 * Maps MainLoop onto Qt: posted tasks are queued calls on context_, and each timer is a QTimer
 * child of context_. Each timer shares a TimerState with the TimerHandle returned to the caller.
 */
#include "QtMainLoop.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

namespace quorvel {

QtMainLoop::QtMainLoop() = default;

void QtMainLoop::post(Task task) { QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection); }

TimerHandle QtMainLoop::postAfter(Milliseconds delay, Task task) {
    return startTimer(delay, false, std::move(task));
}

TimerHandle QtMainLoop::repeatEvery(Milliseconds interval, Task task) {
    return startTimer(interval, true, std::move(task));
}

// The main thread is whichever thread context_ belongs to, which is the thread that built this
// loop.
bool QtMainLoop::isMainThread() const { return QThread::currentThread() == context_.thread(); }

int QtMainLoop::runningTimerCount() const {
    int running = 0;
    // A fired or cancelled timer stays a child until its deleteLater runs, so only active ones are
    // counted.
    for (const QTimer* timer : context_.findChildren<QTimer*>()) running += timer->isActive() ? 1 : 0;
    return running;
}

TimerHandle QtMainLoop::startTimer(Milliseconds interval, bool repeating, Task task) {
    auto state = std::make_shared<TimerState>();
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(!repeating);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state, repeating, task = std::move(task)] {
        // If the shared state is already inactive, the task is skipped and the timer is dropped.
        if (!state->active) {
            timer->deleteLater();
            return;
        }
        // A single-shot timer marks its state inactive and schedules its deletion before the task
        // runs.
        if (!repeating) {
            state->active = false;
            timer->deleteLater();
        }
        task();
    });
    // A cancelled timer stops at once instead of waking the loop until it would have fired.
    state->stop = [timer = QPointer<QTimer>(timer)] {
        // The QPointer becomes null once the timer is deleted, so cancelling after that does
        // nothing.
        if (!timer) return;
        timer->stop();
        timer->deleteLater();
    };
    timer->start(static_cast<int>(interval.count()));
    return TimerHandle(state);
}

}  // namespace quorvel
