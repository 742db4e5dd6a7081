#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

enum class AlertStyle {
    informational,
    warning,
    critical,
};

// A question put to the user in a modal alert. The first button is the default one.
struct Alert {
    AlertStyle style = AlertStyle::informational;
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttonTitles;

    bool operator==(const Alert&) const = default;
};

// Modal alerts. Main thread only.
class Alerts {
public:
    virtual ~Alerts() = default;

    // Shows the alert and waits for the answer: the index of the chosen button in
    // buttonTitles, none when the alert was dismissed without a choice.
    virtual std::optional<std::size_t> runModal(const Alert& alert) = 0;
};

}  // namespace quorvel
