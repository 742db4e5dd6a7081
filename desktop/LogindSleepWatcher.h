#pragma once

#include <QDBusConnection>
#include <QObject>

namespace quorvel {

class Workspace;

// Tells the workspace when the machine is about to sleep and when it woke, from
// systemd-logind's PrepareForSleep signal (true before sleeping, false after waking).
// Without the bus (no system bus in a container, say) it logs so once and stays idle.
class LogindSleepWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.freedesktop.login1";
    static constexpr const char* kPath = "/org/freedesktop/login1";
    static constexpr const char* kInterface = "org.freedesktop.login1.Manager";
    static constexpr const char* kSignal = "PrepareForSleep";

    // Listens on the given bus, the system bus in the running program.
    LogindSleepWatcher(Workspace& workspace, QDBusConnection bus);

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    Workspace& workspace_;
};

}  // namespace quorvel
