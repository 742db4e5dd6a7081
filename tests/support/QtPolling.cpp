/*
 * Polls a condition between short nested event-loop runs, so Qt events keep being delivered while
 * a test waits.
 */
#include "support/QtPolling.h"

#include <QEventLoop>
#include <QTimer>

namespace quorvel {

namespace {
constexpr std::chrono::milliseconds kPollInterval{10};
}

void pumpEvents() {
    QEventLoop loop;
    QTimer::singleShot(kPollInterval, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // The condition is checked once more at the deadline, so a change during the last pump
        // still counts.
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        pumpEvents();
    }
    return true;
}

}  // namespace quorvel
