/*
 * Opens an address with the desktop's handler. When that fails, it falls back to a modal warning
 * that shows the location, so the user can open it by hand.
 */
#include "shell/OpeningLocations.h"

#include "foundation/ContactAddress.h"
#include "platform/Alerts.h"
#include "platform/Workspace.h"

namespace quorvel {

void showUnopenedLocation(Alerts& alerts, const std::string& title, const std::string& location) {
    alerts.runModal({AlertStyle::warning,
                     title,
                     "No program was found to open it. You can open it yourself:\n\n" + location,
                     {"OK"}});
}

bool openOrShowLocation(Workspace& workspace, Alerts& alerts, const std::string& title, const std::string& url,
                        const std::string& location) {
    if (workspace.openUrl(url)) return true;
    showUnopenedLocation(alerts, title, location);
    return false;
}

bool openContactPage(Workspace& workspace, Alerts& alerts) {
    // The contact address is both the url opened and the text shown when nothing opens it.
    return openOrShowLocation(workspace, alerts, "Could Not Open the Contact Page", kContactAddress, kContactAddress);
}

}  // namespace quorvel
