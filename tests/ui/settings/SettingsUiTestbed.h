#pragma once

#include "fakes/SettingsTestbed.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "settings/SettingsEnvironment.h"

namespace quorvel {

// The settings window's environment on the fakes of SettingsTestbed, with a library.
struct SettingsUiTestbed : SettingsTestbed {
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, builtIns};

    SettingsEnvironment environment() {
        SettingsEnvironment environment;
        environment.settings = &settings;
        environment.promptStore = &store;
        environment.clock = &env.clock;
        environment.uuids = &env.uuids;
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
