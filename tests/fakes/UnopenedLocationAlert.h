#pragma once

#include <string>

#include "fakes/FakeAlerts.h"
#include "shell/OpeningLocations.h"

namespace quorvel {

// The alert that says where a page or file is that nothing could open.
inline Alert unopenedLocationAlert(const std::string& title, const std::string& location) {
    FakeAlerts alerts;
    showUnopenedLocation(alerts, title, location);
    return alerts.shown.at(0);
}

}  // namespace quorvel
