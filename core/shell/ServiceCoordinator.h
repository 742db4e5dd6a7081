#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/Debouncer.h"
#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "palette/PaletteViewModel.h"
#include "platform/Pasteboard.h"
#include "shell/InsertionMethod.h"

namespace quorvel {

class AppSettings;
class Clock;
class KeyboardController;
class MainLoop;
class MenuBarController;
class PaletteController;
class PermissionManager;
class Prompt;
class PromptStore;
class TextInsertionService;
class UuidSource;
class WindowController;
class WindowManagementService;
class Workspace;

// The wiring hub between the models, the controllers and the services: user-level
// actions arrive here and are carried out through the objects it was given. It carries
// the palette (show, toggle, hide, insert the chosen prompt into the application that
// was in front), the quick slots, new prompts in the prompt editor and the settings
// window, and reacts to changed shortcuts, a changed permission and a changed library.
// Main thread only.
class ServiceCoordinator {
public:
    // A burst of "shortcutsChanged" notifications reloads the shortcuts once, this long after the last.
    static constexpr Milliseconds kShortcutReloadDelay{300};
    // The menu follows the library this long after its last change.
    static constexpr Milliseconds kLibraryChangeDelay{500};
    static constexpr const char* kNewPromptTitle = "New Prompt";
    // A new prompt waits this long at most for the clipboard's text, as a paste does for
    // the clipboard it puts back; the editor then opens without it (quick add opens none).
    static constexpr SnapshotLimits kClipboardTextLimits{Milliseconds(500), std::size_t{64} << 20};

    struct Ports {
        Workspace& workspace;
        Pasteboard& pasteboard;
        MainLoop& loop;
        UuidSource& uuids;
        const Clock& clock;
    };

    ServiceCoordinator(PromptStore& promptStore, AppSettings& appSettings, Ports ports,
                       PaletteViewModel::ShortcutLabel shortcutLabel);
    ServiceCoordinator(const ServiceCoordinator&) = delete;
    ServiceCoordinator& operator=(const ServiceCoordinator&) = delete;

    // The controllers and services are not owned; each stays valid until cleanup().
    // Starts observing shortcut changes.
    void registerControllers(PaletteController* paletteController, MenuBarController* menuBarController,
                             KeyboardController* keyboardController, WindowController* windowController);
    // Starts the permission poll with its reaction and follows the library.
    void registerServices(TextInsertionService* textInsertionService, WindowManagementService* windowManagementService,
                          PermissionManager* permissionService);

    // The palette shortcut: shows the palette, or hides it when it has the keyboard focus.
    void showPalette();
    void hidePalette();
    // Builds a new palette view in a new panel (not shown yet).
    void createPalette();
    // Hides the palette and pastes the prompt into the application that was in front.
    void insertPrompt(const Prompt& prompt);

    // A quick-slot shortcut: pastes the prompt holding slot `slot` (1 to 9), if any.
    void selectQuickSlot(std::int64_t slot);
    // Pastes the prompt into the application in front, without the palette.
    void insertPromptDirectly(const Prompt& prompt);

    // The palette's new-prompt key and button: the editor on a new prompt holding the
    // clipboard's text (or none), once it has been read.
    void createNewPrompt();
    // "Quick Add from Clipboard": the editor on a new prompt holding the clipboard's
    // text, once it has been read; nothing (but a warning) when there is no text: the
    // clipboard holds none, or its owner did not hand it over within the bound.
    void quickAddFromClipboard();
    // Opens the prompt editor. Save stores the prompt and closes the editor; a prompt
    // the library refuses keeps the editor open with the first reason shown.
    void showPromptEditor(const Prompt& prompt, bool isNew);
    void showSettings();

    bool isPaletteVisible() const;

    // At termination: stops every observation and timer and drops the controllers and services.
    void cleanup();

private:
    void setupObservers();
    void setupPermissionIntegration();
    void setupPromptStoreObserver();
    void handleShortcutChanges();
    void performShortcutUpdate();
    void handlePromptStoreChanges();
    // Pastes with the method and shows the status item's check mark once the text is in.
    void performInsertion(const Prompt& prompt, InsertionMethod method);
    Prompt makeNewPrompt(std::string content) const;
    // Reads the clipboard's text beside the main loop and hands it to `then` once it is
    // there, or unanswered after kClipboardTextLimits.time. A newer read replaces one
    // still waiting.
    void readClipboardText(std::function<void(TextRead)> then);
    // What the editor's Save does: the refusal's first reason, or none once stored.
    std::optional<std::string> savePrompt(const Prompt& prompt, bool isNew);

    PromptStore& promptStore_;
    AppSettings& appSettings_;
    Ports ports_;
    PaletteViewModel::ShortcutLabel shortcutLabel_;
    PaletteController* paletteController_ = nullptr;
    MenuBarController* menuBarController_ = nullptr;
    KeyboardController* keyboardController_ = nullptr;
    WindowController* windowController_ = nullptr;
    TextInsertionService* textInsertionService_ = nullptr;
    WindowManagementService* windowManagementService_ = nullptr;
    PermissionManager* permissionService_ = nullptr;
    Connection shortcutsObserver_;
    Connection promptStoreObserver_;
    TimerHandle shortcutChangeTimer_;
    std::uint64_t clipboardTextReads_ = 0;
    TimerHandle clipboardTextTimeout_;
    Debouncer promptStoreChanges_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
