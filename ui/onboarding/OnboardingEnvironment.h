#pragma once

namespace quorvel {

class Alerts;
class AppSettings;
class BuiltInPrompts;
class Clock;
class KeyCapture;
class MainLoop;
class NotificationCenter;
class PromptStore;
class ShortcutMatchingPause;
class UuidSource;
class Workspace;

// What the onboarding's pages work with. Nothing here is owned: the composition root
// keeps every object alive for longer than the onboarding window.
struct OnboardingEnvironment {
    AppSettings& settings;
    PromptStore& store;
    BuiltInPrompts& builtInPrompts;
    UuidSource& uuids;
    const Clock& clock;
    MainLoop& loop;
    Workspace& workspace;
    NotificationCenter& notifications;
    // The welcome page's shortcut field: the keyboard grab while recording, and the pause
    // of the program's own shortcut matching meanwhile.
    KeyCapture& keyCapture;
    ShortcutMatchingPause& matchingPause;
    // Says where a page is when nothing on the desktop could open it.
    Alerts& alerts;
};

}  // namespace quorvel
