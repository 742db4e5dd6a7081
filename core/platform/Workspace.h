#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/Signal.h"

namespace quorvel {

// A window of an application, as the workspace sees it at one moment: text is pasted
// into one window, and one process may show several (a terminal server, a browser).
struct RunningApplication {
    std::uint64_t window = 0;  // the desktop's identifier of the window (the X11 window id); 0 for none
    std::int64_t pid = 0;
    std::optional<std::string> identifier;  // stable application identifier (WM_CLASS on X11)
    std::optional<std::string> name;        // user-visible name

    // The same window.
    bool operator==(const RunningApplication& other) const { return window == other.window; }
};

// The desktop around the program. Main thread only; the signals are emitted there.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The active window and its application; none when no window is active.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // Asks the window manager to bring exactly that window to the front. The answer
    // only says whether the request could be made; poll isActive() for the effect.
    virtual bool activate(const RunningApplication& application) = 0;
    // That very window is the active one.
    virtual bool isActive(const RunningApplication& application) const = 0;
    // The window is still there for the user to switch to: its application has
    // finished launching and has not closed it.
    virtual bool hasFinishedLaunching(const RunningApplication& application) const = 0;
    // Our own application identifier, in the form frontmostApplication() reports.
    virtual std::optional<std::string> ownIdentifier() const = 0;
    // Opens a URL with the desktop's default handler. False when nothing could open it.
    virtual bool openUrl(const std::string& url) = 0;

    Signal<> willSleep;
    Signal<> didWake;
    // Our own program became (or stopped being) the active application.
    Signal<> didBecomeActive;
    Signal<> didResignActive;
};

}  // namespace quorvel
