#pragma once

#include "fakes/SettingsTestbed.h"
#include "settings/SettingsEnvironment.h"

namespace quorvel {

// The settings window's environment on the fakes of SettingsTestbed.
struct SettingsUiTestbed : SettingsTestbed {
    SettingsEnvironment environment() {
        SettingsEnvironment environment;
        environment.settings = &settings;
        environment.loop = &env.loop;
        environment.preferences = &env.preferences;
        environment.alerts = &alerts;
        environment.keyCapture = &keyCapture;
        environment.shortcutMatchingPause = &matchingPause;
        environment.softwareUpdateService = [this]() -> SoftwareUpdateService& { return updateService; };
        return environment;
    }
};

}  // namespace quorvel
