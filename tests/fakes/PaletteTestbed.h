#pragma once

#include <memory>
#include <string>

#include "fakes/InsertionTestbed.h"
#include "foundation/KeyboardShortcut.h"
#include "palette/PaletteController.h"
#include "palette/PaletteViewModel.h"

namespace quorvel {

// What a palette view stands on, on the fakes: the library (its prompts as the test
// sets them), the settings and the insertion service, and the palette selection.
struct PaletteTestbed : InsertionTestbed {
    PaletteController controller{&store};

    // A palette model with these actions, shortcuts spelled by `label`.
    std::unique_ptr<PaletteViewModel> makeModel(PaletteViewModel::Actions actions,
                                                PaletteViewModel::ShortcutLabel label) {
        return std::make_unique<PaletteViewModel>(store, controller, settings, env.loop, std::move(actions),
                                                  std::move(label));
    }
};

}  // namespace quorvel
