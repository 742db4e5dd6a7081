#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "platform/Date.h"
#include "platform/KeyMonitors.h"
#include "platform/MainLoop.h"
#include "shell/ShortcutMatchingPause.h"

namespace quorvel {

class AppSettings;
class AccessibilityTrust;
class Clock;
class KeyboardControllerDelegate;
class KeystrokeSynthesisFlag;
class Workspace;
class KeyboardShortcut;
enum class ShortcutAction;

// Turns key presses into the program's actions: the palette shortcut and the nine
// quick slots through a global monitor (other applications) and a local one (our
// windows), and the palette's own keys through a third monitor while the palette is
// shown. The shortcut table is read at every event, so a changed binding applies at
// once; the chords the global monitor acts on are handed to the monitors as the table
// changes. Monitors that are refused or lost are installed again: after a failure
// (bounded retries), on a periodic health check, after waking and on activation.
// What matched goes to the delegate. Main thread only.
class KeyboardController {
public:
    static constexpr int kMaxRetries = 5;
    static constexpr Milliseconds kHealthCheckInterval{30'000};
    static constexpr Milliseconds kRetryDelay{2'000};
    static constexpr double kInactivityBeforeHealthCheck = 60.0;  // seconds

    struct Ports {
        KeyMonitors& keyMonitors;
        Workspace& workspace;
        AccessibilityTrust& accessibility;
        MainLoop& loop;
        Clock& clock;
        const KeystrokeSynthesisFlag& synthesisFlag;
    };

    // Starts the system observers and the health timer; installs no key monitor.
    KeyboardController(KeyboardControllerDelegate* delegate, AppSettings& appSettings, Ports ports);
    ~KeyboardController();
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    // The delegate is not owned; clear it before it goes away.
    void setDelegate(KeyboardControllerDelegate* delegate) { delegate_ = delegate; }

    // True when the event was the palette shortcut or a quick slot. The key was typed in
    // one of our windows (the local monitor).
    bool handleKeyboardEvent(const KeyEvent& event) { return handleKeyboardEvent(event, false); }
    // (Re)installs the global and the local monitor.
    void setupGlobalHotkey();
    void removeMonitors();
    void reloadShortcuts();
    void forceReregisterMonitors();
    void startPaletteMonitoring();
    void stopPaletteMonitoring();
    void cleanup();

    void startHealthMonitoring();
    void stopHealthMonitoring();
    void performHealthCheck();
    bool areMonitorsHealthy() const;

    void handleSystemSleep();
    void handleSystemWake();
    void handleAppActivation();

    // Held by the shortcut recorder while it records: no key matches meanwhile.
    ShortcutMatchingPause& matchingPause() { return matchingPause_; }

    bool hasGlobalMonitor() const { return globalEventMonitor_.isConnected(); }
    bool hasLocalMonitor() const { return localEventMonitor_.isConnected(); }
    bool hasPaletteMonitor() const { return paletteLocalEventMonitor_.isConnected(); }
    bool isHealthMonitoring() const { return healthCheckTimer_.isActive(); }
    bool isRetryPending() const { return retryTimer_.isActive(); }
    std::int64_t monitorRegistrationFailures() const { return monitorRegistrationFailures_; }

    // Same key and the same Shift, Control, Option and Command bits; other bits ignored.
    static bool matches(const KeyEvent& event, const KeyboardShortcut& shortcut);

private:
    bool handleKeyboardEvent(const KeyEvent& event, bool typedInAnotherApplication);
    bool handlePaletteEvent(const KeyEvent& event);
    std::vector<KeyChord> globalChords() const;
    bool isOurOwnKey(const KeyEvent& event) const;
    void setupSystemEventObservers();
    void cleanupSystemEventObservers();
    void scheduleRetryIfNeeded();

    Connection globalEventMonitor_;
    Connection localEventMonitor_;
    Connection paletteLocalEventMonitor_;
    KeyboardControllerDelegate* delegate_;
    AppSettings& appSettings_;
    Ports ports_;
    TimerHandle healthCheckTimer_;
    TimerHandle retryTimer_;
    Date lastHealthCheck_;
    std::int64_t monitorRegistrationFailures_ = 0;
    std::array<Connection, 4> systemEventObservers_;
    ShortcutMatchingPause matchingPause_;
    Connection shortcutsObserver_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
