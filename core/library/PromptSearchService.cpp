#include "library/PromptSearchService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/UnicodeText.h"
#include "foundation/AppSettings.h"
#include "foundation/LogService.h"
#include "library/StableMergeSort.h"

namespace quorvel {
namespace {

constexpr LogCategory kLogCategory = LogCategory::performance;

// The shortest decimal text that reads back as the same double, with at least one digit
// after the point ("198.0"); very large and very small magnitudes in exponent form ("1e+16").
std::string formatScore(double score) {
    char text[64];
    const double magnitude = std::fabs(score);
    const bool positional = score == 0.0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    const auto result = std::to_chars(text, text + sizeof text, score,
                                      positional ? std::chars_format::fixed : std::chars_format::scientific);
    std::string written(text, result.ptr);
    if (positional && written.find('.') == std::string::npos) written += ".0";
    return written;
}

// Field numbers of a prompt's search texts in the folded-text cache; the tags follow
// the others, in their order.
enum FieldNumber : std::size_t { kTitleField, kContentField, kCategoryField, kPlacementField, kFirstTagField };

// A prompt and its place in the searched list.
struct Candidate {
    std::size_t position;
    const Prompt& prompt;
};

// A search query, lowercased and composed once; fields are folded the same way and
// searched for it as a plain substring.
class Needle {
public:
    Needle(std::string_view raw, FoldedTextCache& foldedTexts) : foldedTexts_(foldedTexts) {
        foldForMatching(raw, folded_);
        ascii_ = isAscii(folded_);
        // In ASCII, x | 0x20 is a lowercase letter c exactly when x is c or its capital.
        for (const char c : folded_) caseBits_.push_back(c >= 'a' && c <= 'z' ? 0x20 : 0);
    }

    const std::string& text() const { return folded_; }

    // Whether `text`, field number `field` of the candidate, contains the query. An empty
    // query is contained in no text.
    bool isFoundIn(const Candidate& candidate, std::size_t field, std::string_view text) const {
        if (folded_.empty()) return false;
        if (isAscii(text)) return ascii_ && findAsciiIgnoringCase(text);
        return foldedTexts_.folded(candidate.position, candidate.prompt, field, text).find(folded_) !=
               std::string::npos;
    }

private:
    // ASCII lowercases and composes to itself, so an ASCII field needs no copy.
    bool findAsciiIgnoringCase(std::string_view field) const {
        const std::size_t length = folded_.size();
        if (field.size() < length) return false;
        const char first = folded_[0];
        const char firstBits = caseBits_[0];
        const std::size_t last = field.size() - length;
        for (std::size_t start = 0; start <= last; ++start) {
            if ((field[start] | firstBits) != first) continue;
            std::size_t i = 1;
            while (i < length && (field[start + i] | caseBits_[i]) == folded_[i]) ++i;
            if (i == length) return true;
        }
        return false;
    }

    FoldedTextCache& foldedTexts_;
    std::string folded_;
    std::string caseBits_;
    bool ascii_ = true;
};

enum class SearchField { tags, placement, category, text };

// The prefix test is case-sensitive and trims nothing.
std::pair<SearchField, std::string_view> parseSearchText(std::string_view text) {
    if (text.starts_with("#")) return {SearchField::tags, text.substr(1)};
    if (text.starts_with("mode:")) return {SearchField::placement, text.substr(5)};
    if (text.starts_with("category:")) return {SearchField::category, text.substr(9)};
    return {SearchField::text, text};
}

bool anyTagContains(const Candidate& candidate, const Needle& needle) {
    std::size_t field = kFirstTagField;
    for (const std::string& tag : candidate.prompt.tags) {
        if (needle.isFoundIn(candidate, field++, tag)) return true;
    }
    return false;
}

bool matches(const Candidate& candidate, SearchField field, const Needle& needle, bool withoutCategory) {
    const Prompt& prompt = candidate.prompt;
    switch (field) {
        case SearchField::tags: return anyTagContains(candidate, needle);
        case SearchField::placement:
            return needle.isFoundIn(candidate, kPlacementField, rawValue(prompt.defaultEnhancement.placement));
        case SearchField::category:
            return withoutCategory
                       ? !prompt.category.has_value()
                       : prompt.category.has_value() && needle.isFoundIn(candidate, kCategoryField, *prompt.category);
        case SearchField::text:
            return needle.isFoundIn(candidate, kTitleField, prompt.title) ||
                   needle.isFoundIn(candidate, kContentField, prompt.content) || anyTagContains(candidate, needle);
    }
    return false;
}

PromptRefs applySearchFilter(const PromptRefs& prompts, std::string_view searchText, FoldedTextCache& foldedTexts) {
    const auto [field, query] = parseSearchText(searchText);
    const Needle needle(query, foldedTexts);
    const bool withoutCategory =
        field == SearchField::category && (needle.text() == "uncategorized" || needle.text() == "none");
    foldedTexts.beginSearch(prompts.size());
    PromptRefs found;
    for (std::size_t position = 0; position < prompts.size(); ++position) {
        if (matches({position, *prompts[position]}, field, needle, withoutCategory)) found.push_back(prompts[position]);
    }
    foldedTexts.endSearch();
    return found;
}

// A prompt with its sort keys beside it, so that comparisons read one compact array.
struct Ranked {
    double score;
    std::int64_t displayOrder;
    const Prompt* prompt;
};

// Keeps the newest comparisons of one ordering. The log holds only its newest 1000
// entries, so a comparison followed by 1000 others could never be read and is not
// worth formatting: only the last ones are written, after the sort.
class ComparisonRecord {
public:
    void add(const Ranked& a, const Ranked& b, bool byScore, bool outcome) {
        if (ring_.size() < LogService::maxLogs) {
            ring_.push_back({a, b, byScore, outcome});
        } else {
            ring_[next_] = {a, b, byScore, outcome};
        }
        next_ = (next_ + 1) % LogService::maxLogs;
    }

    void log() const {
        const std::size_t start = ring_.size() < LogService::maxLogs ? 0 : next_;
        for (std::size_t i = 0; i < ring_.size(); ++i) {
            const Comparison& c = ring_[(start + i) % ring_.size()];
            const Prompt& a = *c.a.prompt;
            const Prompt& b = *c.b.prompt;
            const char* outcome = c.outcome ? "true" : "false";
            if (c.byScore) {
                logDebug("Comparing by frecency: " + a.title + "[" + std::to_string(a.displayOrder) + "] (" +
                             formatScore(c.a.score) + ") vs " + b.title + "[" + std::to_string(b.displayOrder) + "] (" +
                             formatScore(c.b.score) + ") -> " + outcome,
                         kLogCategory);
            } else {
                logDebug("Comparing by displayOrder (TIEBREAKER): " + a.title + "[" + std::to_string(a.displayOrder) +
                             "] vs " + b.title + "[" + std::to_string(b.displayOrder) + "] -> " + outcome,
                         kLogCategory);
            }
        }
    }

private:
    struct Comparison {
        Ranked a;
        Ranked b;
        bool byScore;
        bool outcome;
    };
    std::vector<Comparison> ring_;
    std::size_t next_ = 0;
};

void logResultLine(const Ranked& ranked, std::size_t position) {
    logDebug("  " + std::to_string(position) + ": " + ranked.prompt->title + " [displayOrder: " +
                 std::to_string(ranked.prompt->displayOrder) + ", frecency: " + formatScore(ranked.score) + "]",
             kLogCategory);
}

std::vector<Prompt> copies(const PromptRefs& prompts) {
    std::vector<Prompt> result;
    result.reserve(prompts.size());
    for (const Prompt* prompt : prompts) result.push_back(*prompt);
    return result;
}

PromptRefs pointers(const std::vector<Prompt>& prompts) {
    PromptRefs result;
    result.reserve(prompts.size());
    for (const Prompt& prompt : prompts) result.push_back(&prompt);
    return result;
}

}  // namespace

bool PromptSearchService::isDebugMode() const {
    return preferences_.boolean(AppSettings::debugModeKey).value_or(false);
}

double PromptSearchService::frecencyScore(const Prompt& prompt, Date now) {
    const double hours = now.secondsSince(prompt.lastUsedDate) / 3600.0;
    return 10.0 * static_cast<double>(prompt.usageCount) + std::max(0.0, 100.0 - hours);
}

PromptRefs PromptSearchService::filterPrompts(const std::vector<Prompt>& prompts, std::string_view searchText,
                                              PaletteSortMode sortMode) const {
    logDebug("filterPrompts called: total=" + std::to_string(prompts.size()) + ", searchText='" +
                 std::string(searchText) + "', sortMode=" + std::string(rawValue(sortMode)),
             kLogCategory);
    const bool debugMode = isDebugMode();

    PromptRefs visible;
    visible.reserve(prompts.size());
    for (const Prompt& prompt : prompts) {
        if (!prompt.isArchived) visible.push_back(&prompt);
    }
    if (debugMode) logDebug("After archive filter: " + std::to_string(visible.size()) + " prompts", kLogCategory);

    if (!searchText.empty()) {
        visible = applySearchFilter(visible, searchText, foldedTexts_);
        if (debugMode) logDebug("After search filter: " + std::to_string(visible.size()) + " prompts", kLogCategory);
        // Matches always come by relevance; the manual order returns once the search is cleared.
        visible = applySortMode(std::move(visible), PaletteSortMode::smart);
    } else {
        visible = applySortMode(std::move(visible), sortMode);
    }

    logDebug("filterPrompts returning " + std::to_string(visible.size()) + " prompts", kLogCategory);
    const auto describe = [&](const Prompt* prompt) {
        return (prompt ? prompt->title : std::string("none")) +
               " [displayOrder: " + std::to_string(prompt ? prompt->displayOrder : -1) + "]";
    };
    logDebug("First result: " + describe(visible.empty() ? nullptr : visible.front()), kLogCategory);
    logDebug("Last result: " + describe(visible.empty() ? nullptr : visible.back()), kLogCategory);
    return visible;
}

PromptRefs PromptSearchService::applySortMode(PromptRefs prompts, PaletteSortMode sortMode) const {
    logDebug("applySortMode called with sortMode: " + std::string(rawValue(sortMode)) +
                 ", prompts count: " + std::to_string(prompts.size()),
             kLogCategory);

    // One reading of the clock and one score per prompt for the whole ordering, so every
    // comparison sees the same numbers.
    const Date now = clock_.now();
    // Kept between orderings: the palette orders on every keystroke, and fresh large
    // buffers cost a page fault per page.
    thread_local std::vector<Ranked> ranked;
    thread_local std::vector<Ranked> scratch;
    ranked.clear();
    for (const Prompt* prompt : prompts) ranked.push_back({frecencyScore(*prompt, now), prompt->displayOrder, prompt});

    if (sortMode == PaletteSortMode::manual) {
        stableMergeSort(ranked, [](const Ranked& a, const Ranked& b) { return a.displayOrder < b.displayOrder; });
    } else {
        // Scores within the tie threshold fall back to the display order. That rule is not
        // transitive (a~b and b~c while a and c differ), which the merge sort tolerates.
        std::optional<ComparisonRecord> record;
        if (isDebugMode()) record.emplace();
        stableMergeSort(
            ranked,
            [&record](const Ranked& a, const Ranked& b) {
                const bool byScore = std::fabs(a.score - b.score) > kTieThreshold;
                const bool precedes = byScore ? a.score > b.score : a.displayOrder < b.displayOrder;
                if (record) record->add(a, b, byScore, precedes);
                return precedes;
            },
            scratch);
        if (record) record->log();
    }

    logDebug("applySortMode result (first 3):", kLogCategory);
    for (std::size_t i = 0; i < std::min<std::size_t>(3, ranked.size()); ++i) logResultLine(ranked[i], i);
    logDebug("applySortMode result (last 3):", kLogCategory);
    for (std::size_t i = ranked.size() - std::min<std::size_t>(3, ranked.size()); i < ranked.size(); ++i) {
        logResultLine(ranked[i], i);
    }

    for (std::size_t i = 0; i < ranked.size(); ++i) prompts[i] = ranked[i].prompt;
    return prompts;
}

std::map<std::int64_t, Prompt> PromptSearchService::quickSlotPrompts(const std::vector<Prompt>& prompts) {
    std::map<std::int64_t, Prompt> slots;
    for (const Prompt& prompt : prompts) {
        if (prompt.quickSlot && isQuickSlot(*prompt.quickSlot)) {
            slots.insert_or_assign(*prompt.quickSlot, prompt);
        }
    }
    return slots;
}

std::vector<Prompt> PromptSearchService::recentPrompts(const std::vector<Prompt>& prompts) {
    auto byRecency = pointers(prompts);
    stableMergeSort(byRecency, [](const Prompt* a, const Prompt* b) { return a->lastUsedDate > b->lastUsedDate; });
    if (byRecency.size() > kRecentPromptCount) byRecency.resize(kRecentPromptCount);
    return copies(byRecency);
}

std::vector<Prompt> PromptSearchService::promptsInCategory(const std::vector<Prompt>& prompts,
                                                           const std::optional<std::string>& category) {
    PromptRefs inCategory;
    for (const Prompt& prompt : prompts) {
        if (prompt.isArchived || prompt.category.has_value() != category.has_value()) continue;
        if (!category || canonicallyEqual(*prompt.category, *category)) inCategory.push_back(&prompt);
    }
    stableMergeSort(inCategory, [](const Prompt* a, const Prompt* b) { return a->displayOrder < b->displayOrder; });
    return copies(inCategory);
}

}  // namespace quorvel
