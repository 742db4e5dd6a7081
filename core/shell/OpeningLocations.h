#pragma once

#include <string>

namespace quorvel {

class Alerts;
class Workspace;

// Tells the user, in an alert titled `title`, that nothing on this desktop could open a
// page or a file (no xdg-open), and shows `location` - the address, or the file's path -
// so that they can open it themselves.
void showUnopenedLocation(Alerts& alerts, const std::string& title, const std::string& location);
// Opens `url` with the desktop's handler; when nothing could, shows the alert above and
// answers false.
bool openOrShowLocation(Workspace& workspace, Alerts& alerts, const std::string& title, const std::string& url,
                        const std::string& location);
// The developer's contact page (kContactAddress), the same way.
bool openContactPage(Workspace& workspace, Alerts& alerts);

}  // namespace quorvel
