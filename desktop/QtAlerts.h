#pragma once

#include "platform/Alerts.h"

namespace quorvel {

// Alerts as Qt message boxes. The first button is the default (Return); with several
// buttons, Escape and closing the window choose the last one, as a "Later" or
// "Cancel" button would be.
class QtAlerts final : public Alerts {
public:
    std::optional<std::size_t> runModal(const Alert& alert) override;
};

}  // namespace quorvel
