#pragma once

#include <cstdio>
#include <functional>

namespace quorvel {

class Alerts;
class AppSettings;
class Clock;
class KeyCapture;
class KeyboardController;
class MainLoop;
class Pasteboard;
class Preferences;
class PrivateFiles;
class PromptStore;
class SessionProbe;
class ShortcutMatchingPause;
class SoftwareUpdateService;
class SystemInfo;
class UuidSource;
class Workspace;

// What the tabs of the settings window work with, handed to SettingsView once when the
// window is built. Nothing here is owned: the composition root keeps every object alive
// for longer than the window.
struct SettingsEnvironment {
    AppSettings* settings = nullptr;
    PromptStore* promptStore = nullptr;
    MainLoop* loop = nullptr;
    Preferences* preferences = nullptr;
    Alerts* alerts = nullptr;
    // The Organization tab: the dates and the identifier of a new prompt (the clock is
    // also the Debug tab's).
    const Clock* clock = nullptr;
    UuidSource* uuids = nullptr;
    // The shortcut fields: the keyboard grab while recording, and the pause of the
    // program's own shortcut matching meanwhile (KeyboardController::matchingPause).
    KeyCapture* keyCapture = nullptr;
    ShortcutMatchingPause* shortcutMatchingPause = nullptr;
    // The update service comes into being on first use: the General tab's first showing.
    std::function<SoftwareUpdateService&()> softwareUpdateService{};
    // The Debug tab: the exports, the reports and the resets.
    Pasteboard* pasteboard = nullptr;
    Workspace* workspace = nullptr;
    const SystemInfo* systemInfo = nullptr;
    const SessionProbe* sessionProbe = nullptr;
    PrivateFiles* privateFiles = nullptr;
    KeyboardController* keyboardController = nullptr;
    // Hands a test error to the crash reporter and says whether the build sends reports
    // away (DebugViewModel::Ports); without one the tab offers no test.
    std::function<bool()> testCrashReportCapture{};
    // Where "Print Order" writes its report.
    std::FILE* reportOutput = stdout;
};

}  // namespace quorvel
