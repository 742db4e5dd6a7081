#pragma once

#include <memory>
#include <string>

#include "fakes/FakeAppearance.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "foundation/KeyboardShortcut.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "palette/PaletteController.h"
#include "palette/PaletteViewModel.h"

namespace quorvel {

// What a palette view stands on, on the fakes: the library (its prompts as the test
// sets them), the settings and the palette selection.
struct PaletteTestbed {
    TestEnvironment env;
    FakeAppearance appearance;
    AppSettings settings{env.preferences, env.loop, appearance};
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, env.libraryFile, builtIns};
    PaletteController controller{&store};

    // A palette model with these actions, shortcuts spelled by `label`.
    std::unique_ptr<PaletteViewModel> makeModel(PaletteViewModel::Actions actions,
                                                PaletteViewModel::ShortcutLabel label) {
        return std::make_unique<PaletteViewModel>(store, controller, settings, env.loop, std::move(actions),
                                                  std::move(label));
    }
};

}  // namespace quorvel
