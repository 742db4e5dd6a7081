#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/Signal.h"

namespace quorvel {

// An application with a window, as the workspace sees it at one moment.
struct RunningApplication {
    std::int64_t pid = 0;
    std::optional<std::string> identifier;  // stable application identifier (WM_CLASS on X11)
    std::optional<std::string> name;        // user-visible name

    // The same application: the same process.
    bool operator==(const RunningApplication& other) const { return pid == other.pid; }
};

// The desktop around the program. Main thread only; the signals are emitted there.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The application owning the active window; none when no window is active.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // Asks the window manager to bring the application's window to the front. The
    // answer only says whether the request could be made; poll isActive() for the effect.
    virtual bool activate(const RunningApplication& application) = 0;
    // The application owns the active window.
    virtual bool isActive(const RunningApplication& application) const = 0;
    // The process is still running and has shown a window.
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
