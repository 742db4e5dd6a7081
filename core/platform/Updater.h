#pragma once

#include <optional>
#include <string>

namespace quorvel {

// A release newer than the running program, as the release feed describes it.
struct UpdateItem {
    std::string displayVersion;  // "1.4.0"
    std::string build;
    std::string releasePageUrl;   // where the user gets it
    std::string releaseNotesUrl;  // what changed
};

// Why an update cycle failed. The updater's own domain with code 1001 means only
// that no update was found.
struct UpdaterError {
    static constexpr char kUpdaterDomain[] = "QuorvelUpdater";
    static constexpr int kNoUpdateFoundCode = 1001;

    std::string domain;
    int code = 0;
    std::string description;  // for the user
};

// What an updater reports about each check. The calls may come on any thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    virtual void updaterDidFindValidUpdate(const UpdateItem& item) = 0;
    virtual void updaterDidNotFindUpdate() = 0;
    // Ends every check, after the two above when one of them came.
    virtual void updaterDidFinishUpdateCycle(const std::optional<UpdaterError>& error) = 0;
};

// Looks for a newer release. It never downloads or installs anything itself.
// Main thread only; its answers go to the delegate.
class Updater {
public:
    virtual ~Updater() = default;

    // The delegate is not owned and must outlive the updater's checks.
    virtual void setDelegate(UpdaterDelegate* delegate) = 0;
    // Starts one check of the release feed.
    virtual void checkForUpdates() = 0;
};

}  // namespace quorvel
