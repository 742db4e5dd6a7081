#include "shell/ServiceCoordinator.h"

#include <string>

#include "foundation/AnalyticsService.h"
#include "foundation/LogService.h"
#include "library/PromptSearchService.h"
#include "library/PromptStore.h"
#include "shell/TextInsertionService.h"

namespace quorvel {

ServiceCoordinator::ServiceCoordinator(PromptStore& promptStore) : promptStore_(promptStore) {
    logInfo("ServiceCoordinator initialized", LogCategory::app);
}

void ServiceCoordinator::registerServices(TextInsertionService* textInsertionService) {
    textInsertionService_ = textInsertionService;
    logInfo("Services registered with ServiceCoordinator", LogCategory::app);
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
    insertPromptDirectly(prompt);
}

void ServiceCoordinator::insertPromptDirectly(const Prompt& prompt) {
    if (!textInsertionService_) return;
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptInsertedDirect, prompt.id(), "direct");
    textInsertionService_->performInsertion(prompt, InsertionMethod::direct, nullptr);
}

void ServiceCoordinator::cleanup() {
    logInfo("ServiceCoordinator cleanup starting", LogCategory::app);
    textInsertionService_ = nullptr;
    logInfo("ServiceCoordinator cleanup completed", LogCategory::app);
}

}  // namespace quorvel
