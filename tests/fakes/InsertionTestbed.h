#pragma once

#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeDateText.h"
#include "fakes/FakeKeySynthesizer.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "shell/KeystrokeSynthesisFlag.h"
#include "shell/TextInsertionService.h"

namespace quorvel {

// The library, the settings and the insertion service on the fakes: what the
// coordinator, the palette and the rest of the program stand on. Built in the
// composition root's order.
struct InsertionTestbed {
    TestEnvironment env;
    FakeAppearance appearance;
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, env.libraryFile, builtIns};
    AppSettings settings{env.preferences, env.loop, appearance};
    FakePasteboard pasteboard{env.loop};
    FakeWorkspace workspace;
    FakeKeySynthesizer keys;
    FakeAccessibilityTrust trust;
    FakeDateText dateText;
    KeystrokeSynthesisFlag flag{env.loop};
    TextInsertionService insertion{store, {pasteboard, workspace, keys, trust, flag, env.loop, env.clock, dateText}};
};

}  // namespace quorvel
