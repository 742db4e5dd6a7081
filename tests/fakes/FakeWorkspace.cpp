/*
 * Keeps each window's App by window id; activate records the request, marks that window as
 * activating and resets the poll count, and isActive brings it to the front once enough polls have
 * passed. addWindow copies an App under a new id, so launch state and activation delay match the
 * original.
 */
#include "fakes/FakeWorkspace.h"

namespace quorvel {

RunningApplication FakeWorkspace::addApp(std::int64_t pid, std::optional<std::string> identifier,
                                         std::optional<std::string> name, bool finishedLaunching,
                                         std::optional<int> activatesAfterPolls) {
    const RunningApplication application{nextWindow_++, pid, std::move(identifier), std::move(name)};
    apps_[application.window] = App{application, finishedLaunching, activatesAfterPolls};
    return application;
}

RunningApplication FakeWorkspace::addWindow(const RunningApplication& window) {
    // Throws std::out_of_range for a window never added.
    App app = apps_.at(window.window);
    app.application.window = nextWindow_++;
    apps_[app.application.window] = app;
    return app.application;
}

bool FakeWorkspace::activate(const RunningApplication& application) {
    activationRequests.push_back(application);
    const auto found = apps_.find(application.window);
    // An unknown window is still recorded as requested, but activation fails and nothing moves.
    if (found == apps_.end()) return false;
    activating_ = application;
    pollsSinceActivation_ = 0;
    // A delay of zero brings it to the front at once; an unset delay never does.
    if (found->second.activatesAfterPolls == 0) frontmost_ = application;
    return true;
}

bool FakeWorkspace::isActive(const RunningApplication& application) const {
    if (activating_ && *activating_ == application && !(frontmost_ && *frontmost_ == application)) {
        const auto found = apps_.find(application.window);
        // With activatesAfterPolls 2: the first poll counts 1 and answers false, the second counts
        // 2, brings it to the front and answers true.
        ++pollsSinceActivation_;
        if (found != apps_.end() && found->second.activatesAfterPolls &&
            pollsSinceActivation_ >= *found->second.activatesAfterPolls) {
            frontmost_ = application;
        }
    }
    // Polls of other applications neither count nor move the front.
    return frontmost_ && *frontmost_ == application;
}

bool FakeWorkspace::hasFinishedLaunching(const RunningApplication& application) const {
    const auto found = apps_.find(application.window);
    // An unknown window reports as not launched.
    return found != apps_.end() && found->second.finishedLaunching;
}

void FakeWorkspace::setFinishedLaunching(const RunningApplication& application, bool finished) {
    const auto found = apps_.find(application.window);
    if (found != apps_.end()) found->second.finishedLaunching = finished;
}

}  // namespace quorvel
