/*
 * Relays systemd-logind's sleep signal on the given bus to the workspace: willSleep before
 * sleeping, didWake after waking. With no connected bus, or when connecting fails, it only logs
 * and relays nothing.
 */
#include "LogindSleepWatcher.h"

#include <QDBusError>
#include <QString>

#include "foundation/LogService.h"
#include "platform/Workspace.h"

namespace quorvel {

LogindSleepWatcher::LogindSleepWatcher(Workspace& workspace, QDBusConnection bus) : workspace_(workspace) {
    if (!bus.isConnected()) {
        logDebug("No D-Bus system bus: sleep and wake are not followed", LogCategory::app);
        return;
    }
    if (!bus.connect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)))) {
        logWarning("Cannot follow sleep and wake from systemd-logind: " + bus.lastError().message().toStdString(),
                   LogCategory::app);
    }
}

void LogindSleepWatcher::prepareForSleep(bool start) {
    if (start) {
        workspace_.willSleep.emit();
    } else {
        workspace_.didWake.emit();
    }
}

}  // namespace quorvel
