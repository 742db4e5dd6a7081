/*
 * Wraps an optional Updater for the settings tab. A manual check sets isCheckingForUpdates, arms a
 * 30 s timeout and calls the updater. The updater's three delegate answers are posted to the main
 * loop and end the check through finishCheck. Automatic checks are looked at once after
 * construction and then every hour, and run only when switched on, no check is in progress, and
 * the stored time of the last automatic check is a day old, missing or in the future. Every posted
 * or timed callback is wrapped in lifetime_.guard.
 */
#include "shell/SoftwareUpdateService.h"

#include "foundation/LogService.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/Preferences.h"
#include "platform/SystemInfo.h"
#include "platform/Workspace.h"

namespace quorvel {

namespace {
constexpr char kTimedOutMessage[] = "The update check did not finish within 30 seconds";
}  // namespace

SoftwareUpdateService::SoftwareUpdateService(Updater* updater, Ports ports) : updater_(updater), ports_(ports) {
    // Returning here leaves schedule_ unset and no delegate registered, so no automatic check ever
    // runs.
    if (!updater_) {
        logWarning("No release feed in this build: software updates are not available", LogCategory::app);
        return;
    }
    updater_->setDelegate(this);
    logInfo("Software updater initialized successfully", LogCategory::app);
    schedule_ = ports_.loop.repeatEvery(kScheduleInterval, lifetime_.guard([this] { runAutomaticCheckIfDue(); }));
    // The posted call lets a due check run soon after start rather than an hour later.
    ports_.loop.post(lifetime_.guard([this] { runAutomaticCheckIfDue(); }));
}

SoftwareUpdateService::~SoftwareUpdateService() {
    if (updater_) updater_->setDelegate(nullptr);
}

void SoftwareUpdateService::checkForUpdates() {
    if (!updater_) {
        logError("Software updater is not initialized", LogCategory::app);
        updateCheckResult.set(UpdateCheckError{"Update service not available"});
        return;
    }
    // A second request while checking is ignored rather than arming another timeout.
    if (isCheckingForUpdates.get()) {
        logWarning("Update check already in progress", LogCategory::app);
        return;
    }
    logInfo("Starting manual update check", LogCategory::app);
    isCheckingForUpdates.set(true);
    // Clearing the result lets updaterDidFinishUpdateCycle tell whether this check already got an
    // answer before its error.
    updateCheckResult.set(std::nullopt);
    // Assigning replaces any earlier timeout handle; finishCheck cancels it when an answer comes
    // first.
    checkTimeout_ = ports_.loop.postAfter(kCheckTimeout, lifetime_.guard([this] { checkTimedOut(); }));
    updater_->checkForUpdates();
}

bool SoftwareUpdateService::automaticallyChecksForUpdates() const {
    // An unset preference counts as switched on.
    return updater_ && ports_.preferences.boolean(automaticChecksKey).value_or(true);
}

void SoftwareUpdateService::setAutomaticUpdatesEnabled(bool enabled) {
    if (!updater_) return;
    ports_.preferences.set(automaticChecksKey, enabled);
    logInfo(std::string("Automatic updates ") + (enabled ? "enabled" : "disabled"), LogCategory::app);
    // Switching on runs a check at once when the last one is a day old or missing; switching off
    // leaves a running check alone.
    if (enabled) runAutomaticCheckIfDue();
}

std::string SoftwareUpdateService::lastCheckDescription() const {
    if (!lastCheckDate.get()) return "Never";
    return ports_.dateText.relative(*lastCheckDate.get(), ports_.clock.now());
}

bool SoftwareUpdateService::installUpdate(const UpdateItem& item) {
    if (!updater_) {
        logError("Software updater is not available", LogCategory::app);
        return false;
    }
    logInfo("Installing update", LogCategory::app);
    // True only means openUrl succeeded; nothing is installed here.
    if (ports_.workspace.openUrl(item.releasePageUrl)) return true;
    logError("Could not open the release page: " + item.releasePageUrl, LogCategory::app);
    return false;
}

std::optional<std::string> SoftwareUpdateService::currentVersion() const { return ports_.systemInfo.appVersion(); }

std::optional<std::string> SoftwareUpdateService::buildNumber() const { return ports_.systemInfo.buildNumber(); }

// The three answers come on the updater's thread: only the main loop changes state.
void SoftwareUpdateService::updaterDidFindValidUpdate(const UpdateItem& item) {
    ports_.loop.post(lifetime_.guard([this, item] {
        // Automatic checks also pass through finishCheck, so their answers stamp lastCheckDate and
        // cancel any pending manual timeout.
        finishCheck();
        updateCheckResult.set(UpdateAvailable{item});
        logInfo("Update available: " + item.displayVersion, LogCategory::app);
    }));
}

void SoftwareUpdateService::updaterDidNotFindUpdate() {
    ports_.loop.post(lifetime_.guard([this] {
        finishCheck();
        updateCheckResult.set(NoUpdatesAvailable{});
        logInfo("No updates available", LogCategory::app);
    }));
}

void SoftwareUpdateService::updaterDidFinishUpdateCycle(const std::optional<UpdaterError>& error) {
    ports_.loop.post(lifetime_.guard([this, error] {
        finishCheck();
        if (!error) return;
        // This updater error is treated as the end of a cycle that found no update: it is not
        // reported, and the result is left as it is.
        if (error->domain == UpdaterError::kUpdaterDomain && error->code == UpdaterError::kNoUpdateFoundCode) {
            logDebug("Update check completed with no updates available (error 1001 ignored)", LogCategory::app);
            return;
        }
        // An answer of this check (an update found, say) outweighs the error that ends the cycle.
        if (updateCheckResult.get()) return;
        updateCheckResult.set(UpdateCheckError{error->description});
        logError("Update check failed: " + error->description, LogCategory::app);
    }));
}

void SoftwareUpdateService::finishCheck() {
    checkTimeout_.cancel();
    // The guard avoids setting the flag when it is already false.
    if (isCheckingForUpdates.get()) isCheckingForUpdates.set(false);
    // Every answer, from a manual or an automatic check, stamps the time.
    lastCheckDate.set(ports_.clock.now());
}

void SoftwareUpdateService::checkTimedOut() {
    // An answer arriving after this still runs finishCheck, and a found or no-update answer then
    // replaces this error.
    isCheckingForUpdates.set(false);
    updateCheckResult.set(UpdateCheckError{kTimedOutMessage});
    logError(std::string("Update check failed: ") + kTimedOutMessage, LogCategory::app);
}

void SoftwareUpdateService::runAutomaticCheckIfDue() {
    // Skipped while a manual check is running.
    if (!automaticallyChecksForUpdates() || isCheckingForUpdates.get()) return;
    const Date now = ports_.clock.now();
    if (const std::optional<double> last = ports_.preferences.number(lastAutomaticCheckKey)) {
        // Example: last check stored at 1000 s and now at 50000 s gives since = 49000 < 86400, so
        // it is skipped; at now = 90000 s, since = 89000 and the check runs. A negative value
        // means the clock went back, and the check runs.
        const double since = now.secondsSince(Date{*last});
        // A clock set back does not hold the checks off for ever.
        if (since >= 0 && since < kAutomaticCheckInterval) return;
    }
    // Stamped before calling the updater, so a check that fails still waits a full day for the
    // next automatic one.
    ports_.preferences.set(lastAutomaticCheckKey, now.secondsSinceReferenceDate);
    logInfo("Starting automatic update check", LogCategory::app);
    updater_->checkForUpdates();
}

}  // namespace quorvel
