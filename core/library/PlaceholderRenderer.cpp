#include "library/PlaceholderRenderer.h"

#include <string.h>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/LogService.h"

namespace quorvel {

namespace {

// The text of one rendering, changed step by step within the bounds.
class Rendering {
public:
    explicit Rendering(const std::string& content) : text_(content) {}

    // Replaces every "{{name}}" of the text by `value`, left to right. False when that
    // would pass a bound; then `failure` says which.
    bool replace(std::string_view name, std::string_view value) {
        const std::string target = "{{" + std::string(name) + "}}";
        // The log line holds the placeholder and the value.
        if (!spend(target.size() + value.size())) return false;
        const std::optional<std::vector<std::size_t>> found = occurrences(name, target);
        if (!found) return false;
        if (found->empty()) return true;
        const std::size_t count = found->size();
        const std::size_t size = text_.size() - count * target.size() + count * value.size();
        if (size > kMaxRenderedSize) return tooLarge();
        if (!spend(size + count * kRenderReplacementCost)) return false;
        std::string result;
        result.reserve(size);
        std::size_t copiedUpTo = 0;
        for (const std::size_t at : *found) {
            result.append(text_, copiedUpTo, at - copiedUpTo).append(value);
            copiedUpTo = at + target.size();
        }
        result.append(text_, copiedUpTo);
        text_ = std::move(result);
        index_.reset();
        return true;
    }

    std::string take() { return std::move(text_); }
    const std::string& failure() const { return failure_; }

private:
    // Where each `target`, the placeholder of `name`, begins, left to right and without
    // overlaps; none when finding them passes the work bound. A name without braces is
    // looked up in the index, so a step whose placeholder is not there costs nothing more;
    // in a text with more names than the index takes, it is searched for by a scan.
    std::optional<std::vector<std::size_t>> occurrences(std::string_view name, std::string_view target) {
        if (name.find_first_of("{}") == std::string_view::npos) {
            if (!index_ && !tooManyNames_ && !buildIndex()) return std::nullopt;
            if (tooManyNames_) return placeholdersNamed(name);
            const auto found = index_->find(name);
            return found == index_->end() ? std::vector<std::size_t>{} : found->second;
        }
        if (!spend(text_.size() * kRenderSearchCost)) return std::nullopt;
        std::vector<std::size_t> found;
        for (std::size_t at = find(target, 0); at != std::string::npos; at = find(target, at + target.size())) {
            if (!spend(kRenderReplacementCost)) return std::nullopt;
            found.push_back(at);
        }
        return found;
    }

    // Indexes the text's placeholders whose names hold no brace; gives up at the first name
    // beyond kMaxIndexedNames, as a table entry costs far more than the bytes it indexes.
    bool buildIndex() {
        index_.emplace();
        const bool scanned = scan([&](std::string_view name, std::size_t at) {
            const auto [entry, added] = index_->try_emplace(name);
            if (added && index_->size() > kMaxIndexedNames) {
                tooManyNames_ = true;
                return false;
            }
            if (added && !spend(kRenderIndexNameCost)) return false;
            entry->second.push_back(at);
            return spend(kRenderReplacementCost);
        });
        if (tooManyNames_) index_.reset();
        return scanned;
    }

    // Where each placeholder of `name`, which holds no brace, begins; none when the scan
    // passes the work bound.
    std::optional<std::vector<std::size_t>> placeholdersNamed(std::string_view name) {
        std::vector<std::size_t> found;
        const bool scanned = scan([&](std::string_view each, std::size_t at) {
            if (each != name) return true;
            found.push_back(at);
            return spend(kRenderReplacementCost);
        });
        if (!scanned) return std::nullopt;
        return found;
    }

    // Calls `visit(name, at)` for each placeholder whose name holds no brace, left to right,
    // `at` where its "{{" begins, until `visit` returns false. Such a placeholder is a run of
    // the text without braces that has "{{" before it and "}}" after it: one pass finds them
    // all, and none overlap. As only "{{" opens one, the pass leaps from each "}" to the
    // next "{". False when the scan or `visit` passes the work bound.
    template <typename Visit>
    bool scan(Visit visit) {
        if (!spend(text_.size())) return false;
        const std::string_view text = text_;
        std::size_t at = text.find('{');
        while (at != std::string_view::npos) {
            const std::size_t opening = at;
            while (at < text.size() && text[at] == '{') ++at;
            const std::size_t name = at;
            while (at < text.size() && text[at] != '{' && text[at] != '}') ++at;
            if (!spend((name - opening + 1) * kRenderSearchCost)) return false;
            if (name - opening >= 2 && text.substr(at, 2) == "}}" && !visit(text.substr(name, at - name), name - 2)) {
                break;
            }
            if (at == text.size() || text[at] == '}') at = text.find('{', at);
        }
        return withinBound();
    }

    // glibc's memmem runs in linear time however `target` repeats itself, where
    // std::string::find may compare the whole target at every position.
    std::size_t find(std::string_view target, std::size_t from) const {
        const void* found = memmem(text_.data() + from, text_.size() - from, target.data(), target.size());
        if (found == nullptr) return std::string::npos;
        return static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
    }

    bool spend(std::size_t bytes) {
        work_ += bytes;
        if (withinBound()) return true;
        failure_ = "filling them would read and write more than " + std::to_string(kMaxRenderWork) + " bytes";
        return false;
    }

    bool withinBound() const { return work_ <= kMaxRenderWork; }

    bool tooLarge() {
        failure_ = "filled, its text would be larger than " + std::to_string(kMaxRenderedSize) + " bytes";
        return false;
    }

    std::string text_;
    // The placeholders of `text_` whose names hold no brace, by name; made when first needed.
    std::optional<std::unordered_map<std::string_view, std::vector<std::size_t>>> index_;
    // Set once a text held more names than the index takes; every later step scans for its
    // name, as a step takes one name away at most.
    bool tooManyNames_ = false;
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
        if (!rendering.replace(variable.name(), *value)) return false;
        logDebug("Replaced {{" + variable.name() + "}} with: " + *value, LogCategory::prompt);
    }
    for (const char* builtIn : {"clipboard", "selection"}) {
        const auto given = values.find(builtIn);
        if (given != values.end() && !rendering.replace(builtIn, given->second)) {
            return false;
        }
    }
    return rendering.replace("date", dateText.styled(clock.now(), DateTextStyle::mediumStyle, DateTextStyle::none)) &&
           rendering.replace("time", dateText.styled(clock.now(), DateTextStyle::none, DateTextStyle::shortStyle));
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
