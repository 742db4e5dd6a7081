#pragma once

#include <optional>
#include <string>
#include <variant>

#include "common/LifetimeGuard.h"
#include "common/Published.h"
#include "common/Signal.h"
#include "platform/Date.h"
#include "platform/MainLoop.h"
#include "platform/Updater.h"

namespace quorvel {

class Clock;
class DateText;
class Preferences;
class SystemInfo;
class Workspace;

// The outcome of an update check.
struct UpdateAvailable {
    UpdateItem item;
};
struct UpdateCheckError {
    std::string message;  // shown to the user
};
struct NoUpdatesAvailable {};
using UpdateCheckResult = std::variant<UpdateAvailable, UpdateCheckError, NoUpdatesAvailable>;

// Software updates for the General settings tab: manual checks, the automatic checks
// (at most one a day while switched on, the switch and the time of the last one kept
// in the preferences), and the state of the last check. Installing opens the release's
// page in the browser; nothing is downloaded or run.
//
// The updater answers on any thread; every answer is carried to the main loop before
// it changes anything. A manual check that gets no answer within 30 s ends in an
// error, so the tab never waits for ever. Without an updater (the build names no
// release feed) every check reports "Update service not available". Main thread only.
class SoftwareUpdateService final : private UpdaterDelegate {
public:
    static constexpr Milliseconds kCheckTimeout{30'000};
    static constexpr double kAutomaticCheckInterval = 24 * 60 * 60;  // seconds
    // How often the service looks whether an automatic check is due.
    static constexpr Milliseconds kScheduleInterval{60 * 60 * 1000};
    static constexpr const char* automaticChecksKey = "automaticallyChecksForUpdates";
    static constexpr const char* lastAutomaticCheckKey = "lastAutomaticUpdateCheck";

    struct Ports {
        MainLoop& loop;
        const Clock& clock;
        const DateText& dateText;
        Preferences& preferences;
        Workspace& workspace;
        const SystemInfo& systemInfo;
    };

    // `updater` may be null: the build has no release feed. Runs a due automatic check.
    SoftwareUpdateService(Updater* updater, Ports ports);
    ~SoftwareUpdateService() override;
    SoftwareUpdateService(const SoftwareUpdateService&) = delete;
    SoftwareUpdateService& operator=(const SoftwareUpdateService&) = delete;

    Signal<> objectWillChange;
    Published<bool> isCheckingForUpdates{objectWillChange, false};
    Published<std::optional<UpdateCheckResult>> updateCheckResult{objectWillChange};
    // When an answer of the updater last arrived; never stored.
    Published<std::optional<Date>> lastCheckDate{objectWillChange};

    bool updaterAvailable() const { return updater_ != nullptr; }
    void checkForUpdates();
    // The switch of the automatic checks: off when there is no updater.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticUpdatesEnabled(bool enabled);
    // "Never", or when the last answer came, relative to now in full words.
    std::string lastCheckDescription() const;
    // Opens the release page of the update found; false when nothing could open it (or
    // there is no updater).
    bool installUpdate(const UpdateItem& item);
    std::optional<std::string> currentVersion() const;
    std::optional<std::string> buildNumber() const;

private:
    void updaterDidFindValidUpdate(const UpdateItem& item) override;
    void updaterDidNotFindUpdate() override;
    void updaterDidFinishUpdateCycle(const std::optional<UpdaterError>& error) override;

    void finishCheck();
    void checkTimedOut();
    void runAutomaticCheckIfDue();

    Updater* updater_;
    Ports ports_;
    TimerHandle checkTimeout_;
    TimerHandle schedule_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
