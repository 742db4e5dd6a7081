#pragma once

#include <string>

namespace quorvel {

// What the status menu reports: every choice goes to the application, which hands it to
// the coordinator.
class MenuBarDelegate {
public:
    virtual ~MenuBarDelegate() = default;

    virtual void menuBarDidRequestPalette() = 0;
    virtual void menuBarDidRequestQuickAdd() = 0;
    virtual void menuBarDidSelectRecentPrompt(const std::string& promptId) = 0;
    virtual void menuBarDidSelectQuickSlotPrompt(const std::string& promptId) = 0;
    virtual void menuBarDidRequestSettings() = 0;
};

}  // namespace quorvel
