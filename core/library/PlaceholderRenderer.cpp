#include "library/PlaceholderRenderer.h"

#include "foundation/LogService.h"
#include "common/UnicodeText.h"

namespace quorvel {

std::string renderPlaceholders(const std::string& content, const std::vector<Variable>& variables,
                               const std::map<std::string, std::string>& values, const DateText& dateText,
                               const Clock& clock) {
    std::string text = content;
    for (const Variable& variable : variables) {
        const auto given = values.find(variable.name());
        const std::optional<std::string> value =
            given != values.end() ? std::optional(given->second) : variable.lastValue;
        if (!value) continue;
        const std::string placeholder = "{{" + variable.name() + "}}";
        replaceAll(text, placeholder, *value);
        logDebug("Replaced " + placeholder + " with: " + *value, LogCategory::prompt);
    }
    if (const auto clipboard = values.find("clipboard"); clipboard != values.end()) {
        replaceAll(text, "{{clipboard}}", clipboard->second);
    }
    if (const auto selection = values.find("selection"); selection != values.end()) {
        replaceAll(text, "{{selection}}", selection->second);
    }
    if (text.find("{{date}}") != std::string::npos) {
        replaceAll(text, "{{date}}", dateText.styled(clock.now(), DateTextStyle::mediumStyle, DateTextStyle::none));
    }
    if (text.find("{{time}}") != std::string::npos) {
        replaceAll(text, "{{time}}", dateText.styled(clock.now(), DateTextStyle::none, DateTextStyle::shortStyle));
    }
    return text;
}

}  // namespace quorvel
