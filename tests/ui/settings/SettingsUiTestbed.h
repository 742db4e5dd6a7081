/*
 * Extends the SettingsTestbed fakes with a prompt library seeded from the built-in prompts, a fake
 * pasteboard, session probe, private-files store and permissions, and gathers them into one
 * SettingsEnvironment for the settings window. environment() fills that environment with pointers
 * and lambdas into this object, so the testbed must outlive every view built from it.
 */
#pragma once

#include "fakes/ConfiguredPermissions.h"
#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakePrivateFiles.h"
#include "fakes/FakeSessionProbe.h"
#include "fakes/SettingsTestbed.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "settings/SettingsEnvironment.h"

namespace quorvel {

// The settings window's environment on the fakes of SettingsTestbed, with a library (the
// built-in prompts), a clipboard, the session's capabilities and the export folder.
struct SettingsUiTestbed : SettingsTestbed {
    BuiltInPrompts builtIns{env.uuids, env.clock};
    // Members are initialised in declaration order and the store takes builtIns, so builtIns must
    // stay declared above it.
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, env.libraryFile, builtIns};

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
        environment.pasteboard = &pasteboard;
        environment.workspace = &workspace;
        environment.systemInfo = &env.systemInfo;
        environment.sessionProbe = &session;
        environment.privateFiles = &files;
        // Each run of the crash-report test bumps crashReportTests and reports success, so tests
        // can count how many runs happened.
        environment.testCrashReportCapture = [this] {
            ++crashReportTests;
            return true;
        };
        return environment;
    }

    FakePasteboard pasteboard{env.loop};
    FakeSessionProbe session;
    FakePrivateFiles files;
    FakeAccessibilityTrust trust;
    ConfiguredPermissions permissions{trust, workspace, alerts, env.loop};
    int crashReportTests = 0;
};

}  // namespace quorvel
