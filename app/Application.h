#pragma once

#include <memory>

#include "JsonFilePreferences.h"
#include "LinuxSystemInfo.h"
#include "QtAnalyticsClient.h"
#include "QtAppearance.h"
#include "QtHttpClient.h"
#include "QtMainLoop.h"
#include "UnixSignalWatcher.h"
#include "common/RandomUuidSource.h"
#include "common/SystemClock.h"
#include "foundation/AppSettings.h"

namespace quorvel {

// The composition root: owns every long-lived object of the running program and
// wires the core to the Linux adapters.
class Application {
public:
    Application();
    ~Application();

    // Runs the event loop until the program quits; returns the exit status.
    int run();

private:
    void shutDown();

    SystemClock clock_;
    RandomUuidSource uuids_;
    QtMainLoop mainLoop_;
    std::unique_ptr<JsonFilePreferences> preferences_;
    std::unique_ptr<UnixSignalWatcher> signalWatcher_;
    std::unique_ptr<QtHttpClient> httpClient_;
    std::unique_ptr<LinuxSystemInfo> systemInfo_;
    std::unique_ptr<QtAnalyticsClient> analyticsClient_;
    std::unique_ptr<QtAppearance> appearance_;
    std::unique_ptr<AppSettings> settings_;
};

}  // namespace quorvel
