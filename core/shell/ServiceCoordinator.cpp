#include "shell/ServiceCoordinator.h"

#include <string>

#include "foundation/AnalyticsService.h"
#include "foundation/AppSettings.h"
#include "foundation/LogService.h"
#include "library/PromptSearchService.h"
#include "library/PromptStore.h"
#include "palette/PaletteController.h"
#include "palette/WindowController.h"
#include "platform/Workspace.h"
#include "shell/KeyboardController.h"
#include "shell/TextInsertionService.h"

namespace quorvel {

ServiceCoordinator::ServiceCoordinator(PromptStore& promptStore, AppSettings& appSettings, Workspace& workspace,
                                       MainLoop& loop, PaletteViewModel::ShortcutLabel shortcutLabel)
    : promptStore_(promptStore),
      appSettings_(appSettings),
      workspace_(workspace),
      loop_(loop),
      shortcutLabel_(std::move(shortcutLabel)) {
    logInfo("ServiceCoordinator initialized", LogCategory::app);
}

void ServiceCoordinator::registerControllers(PaletteController* paletteController,
                                             KeyboardController* keyboardController,
                                             WindowController* windowController) {
    paletteController_ = paletteController;
    keyboardController_ = keyboardController;
    windowController_ = windowController;
    logInfo("Controllers registered with ServiceCoordinator", LogCategory::app);
}

void ServiceCoordinator::registerServices(TextInsertionService* textInsertionService) {
    textInsertionService_ = textInsertionService;
    logInfo("Services registered with ServiceCoordinator", LogCategory::app);
}

bool ServiceCoordinator::isPaletteVisible() const { return windowController_ && windowController_->isPaletteVisible(); }

void ServiceCoordinator::showPalette() {
    if (!windowController_ || !paletteController_ || !textInsertionService_) return;
    logDebug("Showing palette", LogCategory::ui);
    if (windowController_->isPaletteKey()) {
        logDebug("Hiding palette (toggle)", LogCategory::ui);
        hidePalette();
        return;
    }
    AnalyticsService::shared().track(AnalyticsEvent::paletteOpened);
    textInsertionService_->setPreviousApp(workspace_.frontmostApplication());
    if (!windowController_->isPaletteVisible()) createPalette();

    paletteController_->lastSelectionSource = PaletteController::SelectionSource::programmatic;
    paletteController_->selectedIndex.set(0);
    paletteController_->isVisible.set(true);
    promptStore_.searchText.set("");
    windowController_->showPalette(appSettings_);
    if (keyboardController_) keyboardController_->startPaletteMonitoring();
}

void ServiceCoordinator::hidePalette() {
    logDebug("Hiding palette", LogCategory::ui);
    AnalyticsService::shared().track(AnalyticsEvent::paletteClosed);
    if (windowController_) windowController_->hidePalette(appSettings_.enableAnimations.get());
    if (keyboardController_) keyboardController_->stopPaletteMonitoring();
}

void ServiceCoordinator::createPalette() {
    if (!windowController_ || !paletteController_) return;
    PaletteViewModel::Actions actions{
        lifetime_.guard([this](const Prompt& prompt) { insertPrompt(prompt); }),
        lifetime_.guard([this] { hidePalette(); }),
        lifetime_.guard([this] { createNewPrompt(); }),
    };
    auto view = std::make_unique<PaletteViewModel>(promptStore_, *paletteController_, appSettings_, loop_,
                                                   std::move(actions), shortcutLabel_);
    windowController_->createPaletteWindow(std::move(view), appSettings_);
}

void ServiceCoordinator::insertPrompt(const Prompt& prompt) {
    if (!textInsertionService_) return;
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptInserted, prompt.id(), "palette");
    hidePalette();
    textInsertionService_->performInsertion(prompt, InsertionMethod::palette, nullptr);
}

void ServiceCoordinator::createNewPrompt() {
    // The prompt editor comes with the settings and editor windows; until then the
    // request is only recorded.
    logInfo("New prompt creation initiated (the prompt editor is not available yet)", LogCategory::keyboard);
}

void ServiceCoordinator::selectQuickSlot(std::int64_t slot) {
    const std::string number = std::to_string(slot);
    logInfo("Quick slot " + number + " selection initiated", LogCategory::keyboard);

    const auto slots = PromptSearchService::quickSlotPrompts(promptStore_.prompts.get());
    std::string available;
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
        textInsertionService_->performInsertion(prompt, InsertionMethod::palette, nullptr);
        return;
    }
    insertPromptDirectly(prompt);
}

void ServiceCoordinator::insertPromptDirectly(const Prompt& prompt) {
    if (!textInsertionService_) return;
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptInsertedDirect, prompt.id(), "direct");
    textInsertionService_->performInsertion(prompt, InsertionMethod::direct, nullptr);
}

void ServiceCoordinator::cleanup() {
    logInfo("ServiceCoordinator cleanup starting", LogCategory::app);
    if (keyboardController_) keyboardController_->cleanup();
    paletteController_ = nullptr;
    keyboardController_ = nullptr;
    windowController_ = nullptr;
    textInsertionService_ = nullptr;
    logInfo("ServiceCoordinator cleanup completed", LogCategory::app);
}

}  // namespace quorvel
