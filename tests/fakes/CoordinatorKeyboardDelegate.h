/*
 * Sends each key-monitor callback on to a single call. Showing, hiding and checking the palette, a
 * new prompt and quick slots go to the service coordinator, while up and down move the palette
 * controller's selection. Both are held by reference, so they must outlive this delegate.
 */
#pragma once

#include "palette/PaletteController.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/ServiceCoordinator.h"

namespace quorvel {

// Forwards what the key monitors recognised to the coordinator and the palette
// selection, as the application does.
class CoordinatorKeyboardDelegate final : public KeyboardControllerDelegate {
public:
    CoordinatorKeyboardDelegate(ServiceCoordinator& coordinator, PaletteController& palette)
        : coordinator_(coordinator), palette_(palette) {}
    void keyboardShowPalette() override { coordinator_.showPalette(); }
    bool keyboardIsPaletteVisible() override { return coordinator_.isPaletteVisible(); }
    void keyboardHidePalette() override { coordinator_.hidePalette(); }
    void keyboardNavigateUp() override { palette_.navigateUp(); }
    void keyboardNavigateDown() override { palette_.navigateDown(); }
    void keyboardNewPrompt() override { coordinator_.createNewPrompt(); }
    // The slot number is passed on exactly as received, with no range check here.
    void keyboardQuickSlot(int slot) override { coordinator_.selectQuickSlot(slot); }

private:
    ServiceCoordinator& coordinator_;
    PaletteController& palette_;
};

}  // namespace quorvel
