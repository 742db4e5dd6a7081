#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

enum class AlertStyle {
    informational,
    warning,
    critical,
};

// A question put to the user in a modal alert. The first button is the default one, unless
// the alert has a destructive button: then Return and Escape choose the last button (its
// "Cancel"), and the destructive one is chosen only by a click, or Tab and then Space.
struct Alert {
    Alert() = default;
    Alert(AlertStyle style, std::string messageText, std::string informativeText, std::vector<std::string> buttonTitles,
          std::optional<std::size_t> destructiveButton = std::nullopt)
        : style(style),
          messageText(std::move(messageText)),
          informativeText(std::move(informativeText)),
          buttonTitles(std::move(buttonTitles)),
          destructiveButton(destructiveButton) {}

    AlertStyle style = AlertStyle::informational;
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttonTitles;
    // The index of the button that deletes, clears or resets something, if any.
    std::optional<std::size_t> destructiveButton;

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
