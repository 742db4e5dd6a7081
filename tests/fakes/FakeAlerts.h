#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Alerts.h"

namespace quorvel {

// Records the alerts shown and answers each with the choice the test scripted.
class FakeAlerts final : public Alerts {
public:
    std::optional<std::size_t> runModal(const Alert& alert) override {
        shown.push_back(alert);
        return answer;
    }

    // The button every alert is answered with; none dismisses it.
    std::optional<std::size_t> answer;
    std::vector<Alert> shown;
};

}  // namespace quorvel
