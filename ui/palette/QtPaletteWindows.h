#pragma once

#include "platform/PaletteWindows.h"

namespace quorvel {

// The palette's windows on Qt and X11: a frameless tool window above the others, on
// every desktop and out of the taskbar, activated with the time of the key press that
// opened it so that the window manager's focus-stealing prevention lets it through.
class QtPaletteWindows final : public PaletteWindows {
public:
    std::unique_ptr<PalettePanel> createPanel(PaletteViewModel& view, const PanelStyle& style) override;
    std::vector<Screen> screens() const override;
    Point pointerPosition() const override;
    bool isCompositing() const override;
};

}  // namespace quorvel
