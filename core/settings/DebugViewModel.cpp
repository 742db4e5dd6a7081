/*
 * Implements the Debug tab's actions over the objects passed in through Ports, and keeps no state
 * of its own beyond them. The library version is read from preferences and compared with the
 * built-in set, and the library's own changes go to the prompt store. Settings resets go to
 * AppSettings and logs come from the shared LogService. Each question goes through confirm, which
 * counts as yes only the first button of a modal alert. The status texts are built when asked for,
 * from the keyboard controller and permission manager as they are at that moment.
 */
#include "settings/DebugViewModel.h"

#include "common/LineBreaks.h"

#include "foundation/AppSettings.h"
#include "foundation/LogService.h"
#include "foundation/ShortcutLabel.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptPersistenceService.h"
#include "library/PromptStore.h"
#include "platform/Alerts.h"
#include "platform/Pasteboard.h"
#include "platform/PrivateFiles.h"
#include "platform/SessionCapabilities.h"
#include "platform/SystemInfo.h"
#include "platform/Workspace.h"
#include "settings/DebugReports.h"
#include "shell/KeyboardController.h"
#include "shell/OpeningLocations.h"
#include "shell/PermissionManager.h"

namespace quorvel {

namespace {

// Built once, so the reset questions can quote the built-in version and prompt count.
constexpr std::int64_t kBuiltInVersion = BuiltInPrompts::version;
const std::string kBuiltInCount = std::to_string(BuiltInPrompts::count);

// A file:// address for an absolute path, every byte outside the unreserved set escaped.
std::string fileAddress(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char byte : path) {
        // Letters, digits and -._~ stay as they are, and '/' is kept so path separators survive.
        // Every other byte, including each byte of a multi-byte UTF-8 character, becomes %XX; a
        // space (0x20) becomes "%20".
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
                           byte == '/';
        if (plain) {
            address += static_cast<char>(byte);
        } else {
            address += '%';
            address += kHex[byte >> 4];
            address += kHex[byte & 0x0F];
        }
    }
    return address;
}

}  // namespace

DebugViewModel::DebugViewModel(Ports ports) : ports_(std::move(ports)) {}

std::int64_t DebugViewModel::storedDefaultsVersion() const {
    // Looked up under the persistence service's key; a missing value counts as version 0.
    return ports_.preferences.integer(std::string(PromptPersistenceService::defaultsVersionKey)).value_or(0);
}

DebugViewModel::DefaultsVersionRow DebugViewModel::defaultsVersionRow() const {
    const std::int64_t stored = storedDefaultsVersion();
    // Only an exact match counts as latest. Any other stored value, including 0 when nothing is
    // stored, gets the upgrade symbol and names the built-in version.
    if (stored == kBuiltInVersion) return {true, "v" + std::to_string(stored), "checkmark.circle.fill", "Latest"};
    return {false, "v" + std::to_string(stored), "arrow.up.circle.fill",
            "v" + std::to_string(kBuiltInVersion) + " available"};
}

// A stored version of 3 or lower, including the 0 used when none is stored, switches the button
// title and the reset question to the update wording.
bool DebugViewModel::offersPromptsUpdate() const { return storedDefaultsVersion() <= 3; }

std::string DebugViewModel::resetPromptsButtonTitle() const {
    return offersPromptsUpdate() ? "Update to Latest (v" + std::to_string(kBuiltInVersion) + ")" : "Reset to Defaults";
}

std::string DebugViewModel::libraryCountText() const {
    return "Current prompts: " + std::to_string(ports_.store.prompts.get().size());
}

std::vector<std::pair<std::string, std::string>> DebugViewModel::inspectorRows() const {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Prompt* prompt : promptsByDisplayOrder(ports_.store.prompts.get())) {
        // The title goes through oneLinePreview so each inspector row stays on one line.
        rows.emplace_back(twoDigitOrder(prompt->displayOrder), oneLinePreview(prompt->title));
    }
    return rows;
}

DebugViewModel::SystemInformation DebugViewModel::systemInformation() const {
    // The session is probed on every call, so the capability rows show what is true now.
    const SessionCapabilities session = ports_.session.probe();
    return {ports_.systemInfo.osVersion(),
            ports_.workspace.ownIdentifier().value_or("Unknown"),
            {{"Accessibility", ports_.permissions.hasAccessibilityPermission.get()},
             {"X11 session", session.x11Session},
             {"XTEST", session.xTest},
             {"XInput 2", session.xInput2}}};
}

void DebugViewModel::openFeedbackPage() { openContactPage(ports_.workspace, ports_.alerts); }

void DebugViewModel::clearLogs() { LogService::shared().clearLogs(); }

void DebugViewModel::exportDebugInfo() {
    // Aggregate initialisation: the order must match DebugInformation's fields, which are version,
    // build, OS, launch count, debug mode and log text.
    const DebugInformation information{ports_.systemInfo.appVersion(),  ports_.systemInfo.buildNumber(),
                                       ports_.systemInfo.osVersion(),   ports_.settings.launchCount.get(),
                                       ports_.settings.debugMode.get(), LogService::shared().exportLogs()};
    ports_.pasteboard.setString(debugInformationReport(information));
}

void DebugViewModel::exportDebugLogs() {
    const std::string logText = LogService::shared().exportLogs();
    // createFile gives the new file's path, or nothing when it could not be written. Only in that
    // second case does the log go to the clipboard.
    const std::optional<std::string> path =
        ports_.privateFiles.createFile(debugLogFileName(ports_.clock.now()), logText);
    if (path) {
        // The opener gets both the percent-escaped file address and the plain path.
        openOrShowLocation(ports_.workspace, ports_.alerts, "Could Not Open the Debug Logs", fileAddress(*path), *path);
        return;
    }
    ports_.pasteboard.setString(logText);
    inform("Debug Logs Copied",
           "Could not create temporary file. Debug logs have been copied to your clipboard instead.");
}

void DebugViewModel::printDisplayOrder() {
    // The palette's list is taken once, before the report is built, so both sections describe the
    // same moment.
    const PromptRefs paletteList = ports_.store.filteredPrompts();
    for (const std::string& line : displayOrderReport(ports_.store.prompts.get(), paletteList, ports_.clock)) {
        ports_.printLine(line);
    }
}

void DebugViewModel::testCrashReport() {
    // Without a capture function the button does nothing and shows no alert.
    if (!ports_.testCrashReportCapture) return;
    if (ports_.testCrashReportCapture()) {
        inform("Crash Reporter Test Sent",
               "A test error has been sent to the crash reporter for verification.\n\n"
               "Look for it among the reported errors where this build sends its crash reports.\n\n"
               "The test error should appear within a few minutes.");
    } else {
        inform("Crash Reporter Test Logged",
               "This build sends no crash reports: the test error was written to the log instead.\n\n"
               "\"View Logs\" shows it.");
    }
}

void DebugViewModel::forceReloadDefaults() { ports_.store.forceReloadDefaults(); }

bool DebugViewModel::confirm(std::string title, std::string message, std::string button) {
    // The action button comes first and "Cancel" second, so index 0 means the user confirmed.
    const Alert alert{AlertStyle::warning, std::move(title), std::move(message), {std::move(button), "Cancel"}, 0};
    return ports_.alerts.runModal(alert) == 0u;
}

void DebugViewModel::inform(std::string message, std::string informative) {
    // There is only the "OK" button, so the result is ignored.
    ports_.alerts.runModal(Alert{AlertStyle::informational, std::move(message), std::move(informative), {"OK"}});
}

void DebugViewModel::confirmResetOnboarding() {
    if (confirm("Reset Onboarding", "The onboarding flow will be shown again on next app launch.", "Reset")) {
        resetOnboarding();
    }
}

void DebugViewModel::resetOnboarding() {
    // Both onboarding flags are cleared, and the quick slots are emptied as well.
    ports_.settings.hasCompletedOnboarding.set(false);
    ports_.settings.onboardingVersion.set(0);
    ports_.store.clearQuickSlots();
}

void DebugViewModel::confirmResetPrompts() {
    const std::int64_t stored = storedDefaultsVersion();
    // The same version test as the button title, so the question matches the button the user
    // pressed; the stored version shown may be 0.
    const std::string message = offersPromptsUpdate()
                                    ? "This will update your prompts from v" + std::to_string(stored) + " to v" +
                                          std::to_string(kBuiltInVersion) + " (" + kBuiltInCount +
                                          " prompts). Your current prompts will be replaced."
                                    : "This will replace all current prompts with the default sample prompts (" +
                                          kBuiltInCount + " prompts). Your custom prompts will be lost.";
    // Nothing changes unless the first button ("Reset") is chosen.
    if (confirm("Reset to Default Prompts", message, "Reset")) ports_.store.resetToDefaultPrompts();
}

void DebugViewModel::confirmClearPrompts() {
    if (confirm("Clear All Prompts", "This will permanently delete all prompts. This action cannot be undone.",
                "Clear All")) {
        ports_.store.clearAllPrompts();
    }
}

void DebugViewModel::confirmResetAllSettings() {
    if (confirm("Reset All Settings",
                "This will reset all settings to their default values, including keyboard shortcuts and appearance "
                "preferences.",
                "Reset")) {
        ports_.settings.resetToDefaults();
    }
}

std::string DebugViewModel::monitorStatus() const {
    const KeyboardController* controller = ports_.keyboardController;
    // Without a controller the text stays plain and has no monitor details.
    if (!controller) return "No keyboard controller is running";
    std::string status = std::string("global monitor ") + (controller->hasGlobalMonitor() ? "installed" : "missing") +
                         ", in-app monitor " + (controller->hasLocalMonitor() ? "installed" : "missing");
    // A failure count appears only when it is above zero: 1 gives "1 failed attempt", 3 gives "3
    // failed attempts".
    if (const std::int64_t failures = controller->monitorRegistrationFailures(); failures > 0) {
        status += ", " + std::to_string(failures) + (failures == 1 ? " failed attempt" : " failed attempts");
    }
    // Active only when both monitors are installed, for example "Not active (global monitor
    // missing, in-app monitor installed)".
    const bool active = controller->hasGlobalMonitor() && controller->hasLocalMonitor();
    return (active ? "Active (" : "Not active (") + status + ")";
}

void DebugViewModel::showShortcutStatus() {
    const ShortcutMap& table = ports_.settings.shortcuts.get();
    const auto palette = table.find(ShortcutAction::showPalette);
    // A palette action with no entry in the shortcut table reads "Not configured".
    const std::string shortcut = palette == table.end() ? "Not configured" : shortcutLabel(palette->second);
    inform("Keyboard Shortcut Status",
           "Current Shortcut: " + shortcut + "\nMonitor Status: " + monitorStatus() +
               "\n\nIf the shortcut isn't working:\n"
               "\u2022 Try using \"Reset Shortcuts\" below\n"
               "\u2022 Check that the session is X11 with the XTEST and XInput 2 extensions\n"
               "\u2022 Restart the app if issues persist");
}

void DebugViewModel::showPermissionStatus() {
    const bool granted = ports_.permissions.hasAccessibilityPermission.get();
    // A check mark and a cross that the default fonts draw; their emoji forms need an emoji font.
    const std::string text =
        "Accessibility Permission: " + std::string(granted ? "\u2714 Granted" : "\u2718 Not Granted") +
        "\n\nQuorvel requires Accessibility permission to:\n"
        "\u2022 Capture global keyboard shortcuts\n"
        "\u2022 Insert text at cursor position\n"
        "\u2022 Switch between applications\n\n" +
        (granted ? "All required permissions are granted."
                 : "Missing permissions may prevent the app from working properly.");
    // When permission is granted there is only an "OK" alert. Otherwise the first button opens the
    // permission manager's own alert.
    if (granted) {
        inform("Permission Status", text);
        return;
    }
    const Alert alert{AlertStyle::informational, "Permission Status", text, {"Grant Permissions", "Cancel"}};
    if (ports_.alerts.runModal(alert) == 0u) ports_.permissions.showPermissionAlert();
}

void DebugViewModel::resetShortcuts() {
    const Alert question{AlertStyle::informational,
                         "Reset Keyboard Shortcuts",
                         "This will re-register the global keyboard shortcut monitors. This can help if shortcuts "
                         "have stopped working.",
                         {"Reset", "Cancel"}};
    // Any answer other than "Reset", the first button, leaves the monitors as they are.
    if (ports_.alerts.runModal(question) != 0u) return;

    KeyboardController* controller = ports_.keyboardController;
    // With no controller nothing is re-registered, and the warning below is shown.
    if (controller) controller->forceReregisterMonitors();
    // Counts as success only when both monitors are installed after re-registering; anything else
    // shows the current monitor status in a warning.
    if (controller && controller->hasGlobalMonitor() && controller->hasLocalMonitor()) {
        inform("Shortcuts Reset", "Please restart the app to fully reset keyboard shortcuts.");
        return;
    }
    ports_.alerts.runModal(
        Alert{AlertStyle::warning,
              "Shortcuts Not Reset",
              "The keyboard shortcut monitors could not be re-registered.\nMonitor Status: " + monitorStatus() +
                  "\n\nGlobal shortcuts need an X11 session with the XTEST and XInput 2 "
                  "extensions; see Permissions under System Information.",
              {"OK"}});
}

}  // namespace quorvel
