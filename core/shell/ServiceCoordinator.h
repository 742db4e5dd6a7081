#pragma once

#include <cstdint>

namespace quorvel {

class Prompt;
class PromptStore;
class TextInsertionService;

// The wiring hub between the models, the controllers and the services: user-level
// actions arrive here and are carried out through the objects it was given. For now it
// carries the quick-slot road: a quick-slot shortcut pastes that slot's prompt into the
// application in front. Main thread only.
class ServiceCoordinator {
public:
    explicit ServiceCoordinator(PromptStore& promptStore);
    ServiceCoordinator(const ServiceCoordinator&) = delete;
    ServiceCoordinator& operator=(const ServiceCoordinator&) = delete;

    // The services are not owned; each stays valid until cleanup().
    void registerServices(TextInsertionService* textInsertionService);

    // A quick-slot shortcut: pastes the prompt holding slot `slot` (1 to 9), if any.
    void selectQuickSlot(std::int64_t slot);
    // Pastes the prompt into the application in front, without the palette.
    void insertPromptDirectly(const Prompt& prompt);

    // Drops the services at termination.
    void cleanup();

private:
    PromptStore& promptStore_;
    TextInsertionService* textInsertionService_ = nullptr;
};

}  // namespace quorvel
