#pragma once

#include "fakes/FakeAlerts.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeDateText.h"
#include "fakes/FakeKeyCapture.h"
#include "fakes/FakeUpdater.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "shell/ShortcutMatchingPause.h"
#include "shell/SoftwareUpdateService.h"

namespace quorvel {

// What the settings tabs work with, on fakes: the settings, alerts answered by the test,
// the key capture the test types into, and the update service on an updater the test
// answers (automatic checks off, so that none starts on its own).
struct SettingsTestbed {
    SettingsTestbed() {
        env.preferences.set(SoftwareUpdateService::automaticChecksKey, false);
        env.loop.runUntilIdle();
    }

    TestEnvironment env;
    FakeAppearance appearance;
    AppSettings settings{env.preferences, env.loop, appearance};
    FakeAlerts alerts;
    FakeKeyCapture keyCapture;
    ShortcutMatchingPause matchingPause;
    FakeDateText dateText;
    FakeWorkspace workspace;
    FakeUpdater updater;
    SoftwareUpdateService updateService{&updater,
                                        {env.loop, env.clock, dateText, env.preferences, workspace, env.systemInfo}};
};

}  // namespace quorvel
