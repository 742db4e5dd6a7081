#pragma once

#include <QObject>
#include <optional>

#include "LogindSleepWatcher.h"
#include "X11Display.h"
#include "platform/Workspace.h"

namespace quorvel {

// The desktop as an EWMH window manager describes it: the front window is
// _NET_ACTIVE_WINDOW (its process from _NET_WM_PID, its identifier and name from the
// class of WM_CLASS); activation asks the window manager with a _NET_ACTIVE_WINDOW
// message for exactly that window. Without a window manager the window holding the
// input focus counts, and activation sets the focus itself. Our own activation comes from Qt's application
// state; sleep and wake from systemd-logind on the system bus.
class X11Workspace final : public QObject, public Workspace {
    Q_OBJECT

public:
    X11Workspace();

    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(const RunningApplication& application) override;
    bool isActive(const RunningApplication& application) const override;
    bool hasFinishedLaunching(const RunningApplication& application) const override;
    std::optional<std::string> ownIdentifier() const override;
    bool openUrl(const std::string& url) override;

private:
    using Window = unsigned long;

    bool hasEwmhWindowManager() const;
    std::optional<Window> activeWindow() const;
    std::optional<RunningApplication> describe(Window window) const;
    // A window the user can switch to: managed by the window manager, or mapped without one.
    bool isClientWindow(Window window, bool ewmhWindowManager) const;

    X11Display display_;
    bool wasActive_ = false;
    LogindSleepWatcher sleepWatcher_{*this, QDBusConnection::systemBus()};
};

}  // namespace quorvel
