#pragma once

#include <cstdint>

#include "common/LifetimeGuard.h"
#include "palette/PaletteViewModel.h"

namespace quorvel {

class AppSettings;
class KeyboardController;
class MainLoop;
class PaletteController;
class Prompt;
class PromptStore;
class TextInsertionService;
class WindowController;
class Workspace;

// The wiring hub between the models, the controllers and the services: user-level
// actions arrive here and are carried out through the objects it was given. It carries
// the palette (show, toggle, hide, insert the chosen prompt into the application that
// was in front) and the quick slots. Main thread only.
class ServiceCoordinator {
public:
    ServiceCoordinator(PromptStore& promptStore, AppSettings& appSettings, Workspace& workspace, MainLoop& loop,
                       PaletteViewModel::ShortcutLabel shortcutLabel);
    ServiceCoordinator(const ServiceCoordinator&) = delete;
    ServiceCoordinator& operator=(const ServiceCoordinator&) = delete;

    // The controllers and services are not owned; each stays valid until cleanup().
    void registerControllers(PaletteController* paletteController, KeyboardController* keyboardController,
                             WindowController* windowController);
    void registerServices(TextInsertionService* textInsertionService);

    // The palette shortcut: shows the palette, or hides it when it has the keyboard focus.
    void showPalette();
    void hidePalette();
    // Builds a new palette view in a new panel (not shown yet).
    void createPalette();
    // Hides the palette and pastes the prompt into the application that was in front.
    void insertPrompt(const Prompt& prompt);
    // The palette's new-prompt key and button.
    void createNewPrompt();

    // A quick-slot shortcut: pastes the prompt holding slot `slot` (1 to 9), if any.
    void selectQuickSlot(std::int64_t slot);
    // Pastes the prompt into the application in front, without the palette.
    void insertPromptDirectly(const Prompt& prompt);

    bool isPaletteVisible() const;

    // Drops the controllers and services at termination.
    void cleanup();

private:
    PromptStore& promptStore_;
    AppSettings& appSettings_;
    Workspace& workspace_;
    MainLoop& loop_;
    PaletteViewModel::ShortcutLabel shortcutLabel_;
    PaletteController* paletteController_ = nullptr;
    KeyboardController* keyboardController_ = nullptr;
    WindowController* windowController_ = nullptr;
    TextInsertionService* textInsertionService_ = nullptr;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
