#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Workspace.h"

namespace quorvel {

// A scripted desktop: the test lists applications and their windows, chooses the
// window in front and how each reacts to activation, and fires the system
// notifications through the signals of the port.
class FakeWorkspace final : public Workspace {
public:
    struct App {
        RunningApplication application;
        bool finishedLaunching = true;
        // Activation brings it to the front after this many isActive() polls; never when unset.
        std::optional<int> activatesAfterPolls = 0;
    };

    std::optional<RunningApplication> frontmostApplication() const override { return frontmost_; }
    bool activate(const RunningApplication& application) override;
    bool isActive(const RunningApplication& application) const override;
    bool hasFinishedLaunching(const RunningApplication& application) const override;
    std::optional<std::string> ownIdentifier() const override { return ownIdentifier_; }
    bool openUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return opensUrls;
    }

    // Adds an application with one window and returns that window's description.
    RunningApplication addApp(std::int64_t pid, std::optional<std::string> identifier, std::optional<std::string> name,
                              bool finishedLaunching = true, std::optional<int> activatesAfterPolls = 0);
    // Another window of the application of `window`, reacting to activation alike.
    RunningApplication addWindow(const RunningApplication& window);
    void bringToFront(const RunningApplication& application) { frontmost_ = application; }
    void setNoFrontmost() { frontmost_.reset(); }
    void setOwnIdentifier(std::optional<std::string> identifier) { ownIdentifier_ = std::move(identifier); }
    void setFinishedLaunching(const RunningApplication& application, bool finished);

    std::vector<RunningApplication> activationRequests;
    std::vector<std::string> openedUrls;
    // False: nothing on this desktop opens a page or a file (no xdg-open).
    bool opensUrls = true;

private:
    std::map<std::uint64_t, App> apps_;  // by window
    std::uint64_t nextWindow_ = 0x400001;
    mutable std::optional<RunningApplication> frontmost_;  // moves when a polled activation completes
    std::optional<std::string> ownIdentifier_ = "quorvel";
    std::optional<RunningApplication> activating_;
    mutable int pollsSinceActivation_ = 0;
};

}  // namespace quorvel
