#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ContactAddress.h"

namespace quorvel {

class Alerts;
class AppSettings;
class Clock;
class KeyboardController;
class Pasteboard;
class PermissionManager;
class Preferences;
class PrivateFiles;
class PromptStore;
class SessionProbe;
class SystemInfo;
class Workspace;

// The Debug settings tab: diagnostic switches, the log and its exports, resets of the
// onboarding, the library and the settings, status reports of the palette shortcut and
// of what pasting needs, and what the system is. The tab keeps nothing: every action goes
// to the shared objects, and every confirmation and report is a modal alert. Main thread only.
class DebugViewModel {
public:
    static constexpr const char* kFeedbackFootnote =
        "Questions, ideas or something not working? Tell the developer, @quorvel on GitHub.";
    static constexpr const char* kFeedbackButton = "Contact @quorvel on GitHub";

    static constexpr const char* kCrashReportFootnote =
        "Sends a test error to the crash reporter to verify that error reporting works";
    static constexpr const char* kCrashReportButton = "Send Test Error to Crash Reporter";

    struct Ports {
        AppSettings& settings;
        PromptStore& store;
        Preferences& preferences;
        Alerts& alerts;
        Pasteboard& pasteboard;
        Workspace& workspace;
        const SystemInfo& systemInfo;
        const SessionProbe& session;
        PrivateFiles& privateFiles;
        const Clock& clock;
        PermissionManager& permissions;
        KeyboardController* keyboardController;  // none: nothing to re-register
        // Hands a test error to the crash reporter: true when the build sends reports
        // away, false when they are only written to the log.
        std::function<bool()> testCrashReportCapture;
        std::function<void(const std::string&)> printLine;  // the display-order report's output
    };

    explicit DebugViewModel(Ports ports);

    // The built-in set's version as stored; 0 when absent.
    std::int64_t storedDefaultsVersion() const;
    struct DefaultsVersionRow {
        bool isLatest;
        std::string version;  // "v" + the stored version
        std::string symbol;
        std::string status;  // "Latest" or "v4 available"
    };
    DefaultsVersionRow defaultsVersionRow() const;
    // "Reset to Defaults", or "Update to Latest (v4)" for an older stored set.
    std::string resetPromptsButtonTitle() const;
    bool offersPromptsUpdate() const;
    std::string libraryCountText() const;
    // "07" and the title of every prompt on one line, by display order.
    std::vector<std::pair<std::string, std::string>> inspectorRows() const;

    struct PermissionRow {
        std::string name;
        bool granted;
    };
    struct SystemInformation {
        std::string osVersion;
        std::string applicationId;
        std::vector<PermissionRow> permissions;  // the permission, then each session capability checked now
    };
    SystemInformation systemInformation() const;

    void openFeedbackPage();
    void clearLogs();
    // The debug-information report on the clipboard.
    void exportDebugInfo();
    // The whole log in a new private file opened in the user's text viewer; on the
    // clipboard, with an alert, when the file cannot be written.
    void exportDebugLogs();
    void printDisplayOrder();
    void testCrashReport();
    void forceReloadDefaults();

    // Each asks first; the action runs only when the user confirms.
    void confirmResetOnboarding();
    void confirmResetPrompts();
    void confirmClearPrompts();
    void confirmResetAllSettings();
    // What the confirmed reset of the onboarding does: shown again at the next start,
    // every quick slot emptied.
    void resetOnboarding();

    void showShortcutStatus();
    void showPermissionStatus();
    // Asks, re-registers the key monitors and reports whether they are installed now.
    void resetShortcuts();

private:
    bool confirm(std::string title, std::string message, std::string button);
    void inform(std::string message, std::string informative);
    std::string monitorStatus() const;

    Ports ports_;
};

}  // namespace quorvel
