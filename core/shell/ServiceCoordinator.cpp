/*
 * Routes the program's user actions to controllers and services that are registered after
 * construction as raw pointers. Most paths therefore check their pointer first and do nothing when
 * it is missing or after cleanup. Notifications, permission callbacks, timers and clipboard
 * answers come back through lifetime_ guards, which keep late callbacks from touching a destroyed
 * coordinator. Shortcut changes and library changes are debounced before the keyboard controller
 * and the menu are refreshed. New prompts are built from the clipboard's text and saved through
 * the editor, whose Save returns a refusal reason or closes it.
 */
#include "shell/ServiceCoordinator.h"

#include <string>

#include "common/NotificationCenter.h"
#include "editor/PromptEditorViewModel.h"
#include "foundation/AnalyticsService.h"
#include "foundation/AppSettings.h"
#include "foundation/LogService.h"
#include "library/PromptSearchService.h"
#include "library/PromptStore.h"
#include "palette/PaletteController.h"
#include "palette/WindowController.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/UuidSource.h"
#include "platform/Workspace.h"
#include "shell/KeyboardController.h"
#include "shell/MenuBarController.h"
#include "shell/PermissionManager.h"
#include "shell/TextInsertionService.h"
#include "shell/WindowManagementService.h"

namespace quorvel {
namespace {

// The fallback reason; it is also what onSave answers once the coordinator is gone.
const char* const kNotSaved = "The prompt could not be saved.";

// Why the library refused a prompt, as the editor shows it.
std::string refusalReason(const PromptChangeResult& result) {
    // The library's own first error wins over the outcome; outcomes without a sentence of their
    // own fall back to kNotSaved.
    if (!result.errors.empty()) return result.errors.front().description();
    switch (result.outcome) {
        case PromptChangeResult::Outcome::duplicateId: return "A prompt with this identifier already exists.";
        case PromptChangeResult::Outcome::notFound: return "This prompt is no longer in the library.";
        default: return kNotSaved;
    }
}

}  // namespace

ServiceCoordinator::ServiceCoordinator(PromptStore& promptStore, AppSettings& appSettings, Ports ports,
                                       PaletteViewModel::ShortcutLabel shortcutLabel)
    : promptStore_(promptStore),
      appSettings_(appSettings),
      ports_(ports),
      shortcutLabel_(std::move(shortcutLabel)),
      promptStoreChanges_(ports.loop, kLibraryChangeDelay, [this] { handlePromptStoreChanges(); }) {
    logInfo("ServiceCoordinator initialized", LogCategory::app);
}

void ServiceCoordinator::registerControllers(PaletteController* paletteController, MenuBarController* menuBarController,
                                             KeyboardController* keyboardController,
                                             WindowController* windowController) {
    paletteController_ = paletteController;
    menuBarController_ = menuBarController;
    keyboardController_ = keyboardController;
    windowController_ = windowController;
    setupObservers();
    logInfo("Controllers registered with ServiceCoordinator", LogCategory::app);
}

void ServiceCoordinator::registerServices(TextInsertionService* textInsertionService,
                                          WindowManagementService* windowManagementService,
                                          PermissionManager* permissionService) {
    textInsertionService_ = textInsertionService;
    windowManagementService_ = windowManagementService;
    permissionService_ = permissionService;
    // This needs the keyboard controller, so registerControllers must come first; otherwise no
    // callback is added and the poll is not started here.
    setupPermissionIntegration();
    setupPromptStoreObserver();
    logInfo("Services registered with ServiceCoordinator", LogCategory::app);
}

void ServiceCoordinator::setupObservers() {
    // The notification handler only posts, so the reload work happens on the main loop's own turn,
    // after the notifier returns.
    shortcutsObserver_ = NotificationCenter::defaultCenter().addObserver(
        kShortcutsChangedNotification,
        [this](const Notification&) { ports_.loop.post(lifetime_.guard([this] { handleShortcutChanges(); })); });
}

void ServiceCoordinator::handleShortcutChanges() {
    logDebug("Shortcut change notification received, debouncing...", LogCategory::keyboard);
    // The handle is kept so cleanup() can cancel a reload that is still pending.
    shortcutChangeTimer_ =
        ports_.loop.postAfter(kShortcutReloadDelay, lifetime_.guard([this] { performShortcutUpdate(); }));
}

void ServiceCoordinator::performShortcutUpdate() {
    logInfo("Performing debounced keyboard shortcut update", LogCategory::keyboard);
    if (keyboardController_) keyboardController_->reloadShortcuts();
    logSuccess("Keyboard shortcuts reloaded successfully", LogCategory::keyboard);
    if (menuBarController_) menuBarController_->updateMenu();
    logDebug("Menu bar updated for shortcut changes", LogCategory::ui);
    shortcutChangeTimer_.cancel();
}

void ServiceCoordinator::setupPermissionIntegration() {
    if (!permissionService_ || !keyboardController_) return;
    // The permission manager keeps its callbacks for the whole run: this one checks
    // that the coordinator and its keyboard controller are still there.
    permissionService_->addPermissionChangeCallback(lifetime_.guard([this](bool granted) {
        logInfo(std::string("Permission change callback triggered: ") + (granted ? "true" : "false"),
                LogCategory::permission);
        if (granted) {
            logInfo("Accessibility permission restored, re-registering monitors", LogCategory::keyboard);
            // The guard covers the coordinator; this pointer check covers cleanup(), which nulls
            // keyboardController_ while the callback stays registered with the manager.
            if (keyboardController_) keyboardController_->forceReregisterMonitors();
        } else {
            logWarning("Accessibility permission lost, monitors may not work", LogCategory::keyboard);
        }
    }));
    // Starts the manager's one-second poll; a poll that is already running is left as it is.
    permissionService_->startMonitoringPermissions();
    logInfo("Permission integration setup completed", LogCategory::app);
}

void ServiceCoordinator::setupPromptStoreObserver() {
    // The change payload is ignored; only the fact of a change reaches the debouncer.
    promptStoreObserver_ = promptStore_.prompts.changed.connect([this](const auto&) { promptStoreChanges_.trigger(); });
}

void ServiceCoordinator::handlePromptStoreChanges() {
    logDebug("Prompt store changed, updating dependent components", LogCategory::prompt);
    if (menuBarController_) menuBarController_->updateMenu();
}

// False while no window controller is registered.
bool ServiceCoordinator::isPaletteVisible() const { return windowController_ && windowController_->isPaletteVisible(); }

void ServiceCoordinator::showPalette() {
    if (!windowController_ || !paletteController_ || !textInsertionService_) return;
    logDebug("Showing palette", LogCategory::ui);
    // When the palette holds key focus, the same shortcut hides it instead, so one shortcut
    // toggles it.
    if (windowController_->isPaletteKey()) {
        logDebug("Hiding palette (toggle)", LogCategory::ui);
        hidePalette();
        return;
    }
    AnalyticsService::shared().track(AnalyticsEvent::paletteOpened);
    // The application in front is recorded before the palette comes forward, so the later paste
    // goes back to it.
    textInsertionService_->setPreviousApp(ports_.workspace.frontmostApplication());
    // A palette already on screen but not key is reused rather than rebuilt.
    if (!windowController_->isPaletteVisible()) createPalette();

    // Selection restarts at the first row, marked as programmatic.
    paletteController_->lastSelectionSource = PaletteController::SelectionSource::programmatic;
    paletteController_->selectedIndex.set(0);
    paletteController_->isVisible.set(true);
    // The new palette has just filtered the library: clearing a text that is empty already
    // would filter it again for nothing.
    if (!promptStore_.searchText.get().empty()) promptStore_.searchText.set("");
    windowController_->showPalette(appSettings_);
    // Palette key monitoring starts only after the window is shown; hidePalette stops it.
    if (keyboardController_) keyboardController_->startPaletteMonitoring();
}

void ServiceCoordinator::hidePalette() {
    logDebug("Hiding palette", LogCategory::ui);
    AnalyticsService::shared().track(AnalyticsEvent::paletteClosed);
    // The animation follows the current setting at each hide.
    if (windowController_) windowController_->hidePalette(appSettings_.enableAnimations.get());
    if (keyboardController_) keyboardController_->stopPaletteMonitoring();
}

void ServiceCoordinator::createPalette() {
    if (!windowController_ || !paletteController_) return;
    // Each action is guarded, so a palette that outlives the coordinator calls nothing.
    PaletteViewModel::Actions actions{
        lifetime_.guard([this](const Prompt& prompt) { insertPrompt(prompt); }),
        lifetime_.guard([this] { hidePalette(); }),
        lifetime_.guard([this] { createNewPrompt(); }),
    };
    auto view = std::make_unique<PaletteViewModel>(promptStore_, *paletteController_, appSettings_, ports_.loop,
                                                   std::move(actions), shortcutLabel_);
    windowController_->createPaletteWindow(std::move(view), appSettings_);
}

void ServiceCoordinator::performInsertion(const Prompt& prompt, InsertionMethod method) {
    // The completion captures the menu bar pointer as it is now, not this.
    MenuBarController* menuBar = menuBarController_;
    textInsertionService_->performInsertion(prompt, method, [menuBar](bool inserted) {
        // Without the permission nothing was pasted (the text waits on the clipboard):
        // no check mark then.
        if (inserted && menuBar) menuBar->showSuccessFeedback();
    });
}

void ServiceCoordinator::insertPrompt(const Prompt& prompt) {
    if (!textInsertionService_) return;
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptInserted, prompt.id(), "palette");
    hidePalette();
    // The palette method pastes into the application recorded when the palette opened.
    performInsertion(prompt, InsertionMethod::palette);
}

void ServiceCoordinator::selectQuickSlot(std::int64_t slot) {
    const std::string number = std::to_string(slot);
    logInfo("Quick slot " + number + " selection initiated", LogCategory::keyboard);

    // The slots are recomputed from the current library on every press; the map is keyed by slot
    // number.
    const auto slots = PromptSearchService::quickSlotPrompts(promptStore_.prompts.get());
    std::string available;
    // Builds the list for the debug log, for example "1, 3, 7".
    for (const auto& [each, prompt] : slots) available += (available.empty() ? "" : ", ") + std::to_string(each);
    logDebug("Available quick slots: [" + available + "]", LogCategory::keyboard);

    const auto found = slots.find(slot);
    if (found == slots.end()) {
        logWarning("No prompt found for quick slot " + number, LogCategory::keyboard);
        return;
    }
    const Prompt& prompt = found->second;
    logInfo("Found prompt for quick slot " + number + ": '" + prompt.title + "'", LogCategory::keyboard);
    AnalyticsService::shared().track(AnalyticsEvent::quickSlotUsed, {{"slot", slot}});
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptInserted, prompt.id(), "quick_slot");
    if (isPaletteVisible() && textInsertionService_) {
        // The application in front is our own palette: paste where the palette was opened from.
        hidePalette();
        performInsertion(prompt, InsertionMethod::palette);
        return;
    }
    // Otherwise the application in front is itself the target.
    insertPromptDirectly(prompt);
}

void ServiceCoordinator::insertPromptDirectly(const Prompt& prompt) {
    if (!textInsertionService_) return;
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptInsertedDirect, prompt.id(), "direct");
    performInsertion(prompt, InsertionMethod::direct);
}

Prompt ServiceCoordinator::makeNewPrompt(std::string content) const {
    const Date now = ports_.clock.now();
    // Creation and modification dates are the same instant; the id comes from the uuid port and
    // placement is the cursor.
    return Prompt(ports_.uuids, ports_.uuids.newUuid(), kNewPromptTitle, std::move(content), {}, std::nullopt,
                  Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, now, now, 0, {}, 0);
}

void ServiceCoordinator::createNewPrompt() {
    // This checks the window service before reading, while quickAddFromClipboard reads first and
    // leaves the check to showPromptEditor.
    if (!windowManagementService_) return;
    logInfo("New prompt creation initiated", LogCategory::keyboard);
    // Without text (an empty clipboard or no answer in time), the editor opens on an empty prompt.
    readClipboardText([this](TextRead read) { showPromptEditor(makeNewPrompt(read.text.value_or("")), true); });
}

void ServiceCoordinator::quickAddFromClipboard() {
    readClipboardText([this](TextRead read) {
        if (!read.text) {
            logWarning("No text in clipboard for quick add", LogCategory::prompt);
            return;
        }
        // The text is moved out of the read rather than copied.
        showPromptEditor(makeNewPrompt(std::move(*read.text)), true);
    });
}

void ServiceCoordinator::readClipboardText(std::function<void(TextRead)> then) {
    // The owner of the clipboard answers when it likes, or never: keys and timers go on meanwhile.
    const std::uint64_t request = ++clipboardTextReads_;
    auto answer = [this, request, then = std::move(then)](TextRead read) {
        // Stale answers stop here: a newer read was started, or this read's other path (reply or
        // timeout) already answered.
        if (request != clipboardTextReads_) return;
        // Bumping the counter makes the later of the two paths, reply or timeout, do nothing.
        ++clipboardTextReads_;
        clipboardTextTimeout_.cancel();
        if (!read.answered) {
            logWarning("The clipboard's text could not be read within " +
                           std::to_string(kClipboardTextLimits.time.count()) + " ms",
                       LogCategory::prompt);
        }
        then(std::move(read));
    };
    // The reply and the timeout share one answer closure, so whichever comes first wins.
    ports_.pasteboard.readString(kClipboardTextLimits, lifetime_.guard(answer));
    clipboardTextTimeout_ =
        ports_.loop.postAfter(kClipboardTextLimits.time, lifetime_.guard([answer] { answer(TextRead{}); }));
}

void ServiceCoordinator::showPromptEditor(const Prompt& prompt, bool isNew) {
    if (!windowManagementService_) return;
    if (isPaletteVisible()) hidePalette();
    logInfo(
        isNew ? std::string("Opening editor for new prompt") : "Opening editor for existing prompt: " + prompt.title,
        LogCategory::prompt);
    const auto& categories = promptStore_.categoryManager().categories.get();
    // The title is copied because the cancel callback may run after prompt is gone.
    const std::string originalTitle = prompt.title;
    // Once the coordinator is gone, Save answers kNotSaved instead, which keeps the editor open.
    auto onSave = lifetime_.guardOr(std::optional<std::string>(kNotSaved),
                                    [this, isNew](const Prompt& edited) { return savePrompt(edited, isNew); });
    windowManagementService_->showPromptEditor(
        prompt, categories, std::move(onSave), lifetime_.guard([isNew, originalTitle] {
            logInfo(
                isNew ? std::string("New prompt creation cancelled") : "Edit cancelled for prompt: " + originalTitle,
                LogCategory::prompt);
        }));
}

std::optional<std::string> ServiceCoordinator::savePrompt(const Prompt& prompt, bool isNew) {
    const PromptChangeResult result = PromptEditorViewModel::storeEdited(promptStore_, prompt, isNew);
    // Any refusal lands here, whether from errors, a duplicate id, a missing prompt or another
    // outcome.
    if (!result.accepted()) {
        // The editor stays open with the user's text and shows why.
        const std::string reason = refusalReason(result);
        logWarning("Prompt not saved: " + reason, LogCategory::prompt);
        return reason;
    }
    if (isNew) {
        logSuccess("New prompt created and saved: " + prompt.title, LogCategory::prompt);
    } else {
        logInfo("Existing prompt updated: " + prompt.title, LogCategory::prompt);
    }
    // Last: closing the editor drops the closure that called us.
    if (windowManagementService_) windowManagementService_->closePromptEditor();
    return std::nullopt;
}

void ServiceCoordinator::showSettings() {
    // Does nothing until services are registered, and nothing after cleanup.
    if (windowManagementService_) windowManagementService_->showSettingsWindow();
}

void ServiceCoordinator::cleanup() {
    logInfo("ServiceCoordinator cleanup starting", LogCategory::app);
    // Pending reloads and observers are stopped first; the pointers are nulled afterwards, so any
    // callback still queued finds nothing to act on.
    shortcutChangeTimer_.cancel();
    if (keyboardController_) keyboardController_->cleanup();
    shortcutsObserver_.disconnect();
    promptStoreObserver_.disconnect();
    promptStoreChanges_.cancel();
    paletteController_ = nullptr;
    menuBarController_ = nullptr;
    keyboardController_ = nullptr;
    windowController_ = nullptr;
    textInsertionService_ = nullptr;
    windowManagementService_ = nullptr;
    permissionService_ = nullptr;
    logInfo("ServiceCoordinator cleanup completed", LogCategory::app);
}

}  // namespace quorvel
