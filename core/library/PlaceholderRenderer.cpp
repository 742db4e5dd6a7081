#include "library/PlaceholderRenderer.h"

#include <string.h>

#include <string_view>

#include "foundation/LogService.h"

namespace quorvel {

namespace {

// The text of one rendering, changed step by step within the bounds.
class Rendering {
public:
    explicit Rendering(const std::string& content) : text_(content) {}

    // Replaces every `target` of the text by `value`, left to right. False when that
    // would pass a bound; then `failure` says which.
    bool replace(std::string_view target, std::string_view value) {
        // The search reads the text; the log line, the value. Copying the rest of the text
        // costs far less than the slowest search, so it is not counted.
        if (!spend(text_.size() + target.size() + value.size())) return false;
        std::size_t at = find(target, 0);
        if (at == std::string::npos) return true;
        std::string result;
        std::size_t copiedUpTo = 0;
        for (; at != std::string::npos; at = find(target, copiedUpTo)) {
            if (result.size() + (at - copiedUpTo) + value.size() > kMaxRenderedSize) return tooLarge();
            if (!spend(kRenderReplacementCost + value.size())) return false;
            result.append(text_, copiedUpTo, at - copiedUpTo).append(value);
            copiedUpTo = at + target.size();
        }
        if (result.size() + (text_.size() - copiedUpTo) > kMaxRenderedSize) return tooLarge();
        result.append(text_, copiedUpTo);
        text_ = std::move(result);
        return true;
    }

    std::string take() { return std::move(text_); }
    const std::string& failure() const { return failure_; }

private:
    // glibc's memmem runs in linear time however `target` repeats itself, where
    // std::string::find may compare the whole target at every position.
    std::size_t find(std::string_view target, std::size_t from) const {
        const void* found = memmem(text_.data() + from, text_.size() - from, target.data(), target.size());
        if (found == nullptr) return std::string::npos;
        return static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
    }

    bool spend(std::size_t bytes) {
        work_ += bytes;
        if (work_ <= kMaxRenderWork) return true;
        failure_ = "filling them would search and insert more than " + std::to_string(kMaxRenderWork) + " bytes";
        return false;
    }

    bool tooLarge() {
        failure_ = "filled, its text would be larger than " + std::to_string(kMaxRenderedSize) + " bytes";
        return false;
    }

    std::string text_;
    std::size_t work_ = 0;
    std::string failure_;
};

const std::string* valueOf(const Variable& variable, const std::map<std::string, std::string>& values) {
    if (const auto given = values.find(variable.name()); given != values.end()) return &given->second;
    return variable.lastValue ? &*variable.lastValue : nullptr;
}

// Every step in order; false as soon as one passes a bound.
bool fill(Rendering& rendering, const std::vector<Variable>& variables,
          const std::map<std::string, std::string>& values, const DateText& dateText, const Clock& clock) {
    for (const Variable& variable : variables) {
        const std::string* value = valueOf(variable, values);
        if (value == nullptr) continue;
        const std::string placeholder = "{{" + variable.name() + "}}";
        if (!rendering.replace(placeholder, *value)) return false;
        logDebug("Replaced " + placeholder + " with: " + *value, LogCategory::prompt);
    }
    for (const char* builtIn : {"clipboard", "selection"}) {
        const auto given = values.find(builtIn);
        if (given != values.end() && !rendering.replace("{{" + std::string(builtIn) + "}}", given->second)) {
            return false;
        }
    }
    return rendering.replace("{{date}}",
                             dateText.styled(clock.now(), DateTextStyle::mediumStyle, DateTextStyle::none)) &&
           rendering.replace("{{time}}", dateText.styled(clock.now(), DateTextStyle::none, DateTextStyle::shortStyle));
}

}  // namespace

std::string renderPlaceholders(const std::string& content, const std::vector<Variable>& variables,
                               const std::map<std::string, std::string>& values, const DateText& dateText,
                               const Clock& clock) {
    Rendering rendering(content);
    if (fill(rendering, variables, values, dateText, clock)) return rendering.take();
    logWarning("Left the placeholders of a prompt unfilled: " + rendering.failure(), LogCategory::prompt);
    return content;
}

}  // namespace quorvel
