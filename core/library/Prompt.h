#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/Json.h"
#include "foundation/KeyboardShortcut.h"
#include "library/Enhancement.h"
#include "library/JsonObjectReader.h"
#include "library/UnknownMembers.h"
#include "library/Variable.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/DateText.h"
#include "platform/UuidSource.h"

namespace quorvel {

// One entry of the prompt library. A value record: `id` is fixed at construction,
// every other field may be changed on a copy; two prompts are equal when all fields are.
class Prompt {
public:
    // Builds a prompt from every field but `variables`, which are always extracted from
    // `content`, so rebuilding a prompt after an edit follows its placeholders. A rebuild
    // passes the variables of the prompt it rebuilds as `storedVariables`: one whose
    // placeholder is still in `content` keeps its id and stored values (see
    // Variable::extractVariables); new ids are drawn from `uuids`. Text is repaired to
    // valid UTF-8. Logs one debug line.
    Prompt(UuidSource& uuids, std::string id, std::string title, std::string content, std::set<std::string> tags,
           std::optional<std::string> category, Enhancement defaultEnhancement, bool isFavorite, bool isArchived,
           std::optional<std::int64_t> quickSlot, Date createdDate, Date lastUsedDate, std::int64_t usageCount,
           std::map<std::string, Enhancement> perAppEnhancements, std::int64_t displayOrder,
           const std::vector<Variable>& storedVariables = {});

    // Canonical UUID text, upper-case digits.
    const std::string& id() const { return id_; }
    // The same prompt, every field kept (stored variables included), under another id.
    Prompt withId(std::string id) const;
    // Takes the members `stored` keeps that this version does not model, at every level
    // that has a counterpart here: the prompt, its default enhancement, the per-application
    // enhancements by application, the variables by name.
    void keepUnknownMembersOf(const Prompt& stored);

    // One more use, now (see takeLastUse). The count stops at its largest value instead of overflowing.
    void recordUsage(const Clock& clock);
    // A use recorded at `date`, here or by another program whose clock may be ahead of ours:
    // the last use is the latest date recorded.
    void takeLastUse(Date date);

    // The first line of `content` that is not empty, or "" when there is none. Lines end at
    // every line break (see LineBreaks.h).
    std::string firstLine() const;

    // `content` with its placeholders filled step by step (see renderPlaceholders): each
    // variable's "{{name}}" from `values` or else its stored last value, "{{clipboard}}" and
    // "{{selection}}" from `values`, then "{{date}}" (medium date) and "{{time}}" (short
    // time). Placeholders with choices and "{{timestamp}}" stay as written.
    std::string renderedContent(const std::map<std::string, std::string>& values, const DateText& dateText,
                                const Clock& clock) const;

    // The stored form: "category" and "quickSlot" only when present, dates as seconds since
    // 2001-01-01 with their fraction; compact JSON text.
    std::string jsonText() const;
    // Strict: every key but "category" and "quickSlot" required, with its kind; keys it does
    // not know are kept in `unknownMembers` as `text`, the object as written, has them, at
    // every level; the stored variables are kept as they are. On failure `error` says where.
    static std::optional<Prompt> fromJson(const Json& value, JsonTextSource text, const std::string& path,
                                          std::string& error);

    bool operator==(const Prompt& other) const;
    std::size_t hashValue() const;

    std::string title;
    std::string content;
    std::set<std::string> tags;
    std::optional<std::string> category;
    Enhancement defaultEnhancement;
    std::vector<Variable> variables;
    bool isFavorite;
    bool isArchived;
    std::optional<std::int64_t> quickSlot;  // 1...9 when valid; the record takes any value
    Date createdDate;
    Date lastUsedDate;
    std::int64_t usageCount;
    std::map<std::string, Enhancement> perAppEnhancements;  // by application identifier
    std::int64_t displayOrder;
    // Stored members this version does not model, written back with the rest.
    UnknownMembers unknownMembers;

private:
    struct Decoded {};
    Prompt(Decoded, std::string id, Enhancement defaultEnhancement);

    std::string id_;
};

// Positions in `prompts` of the first prompt with each of these ids, ascending; ids
// without a prompt give none. One pass over the list, however many ids there are.
std::vector<std::size_t> firstPositionsOf(const std::set<std::string>& ids, const std::vector<Prompt>& prompts);

}  // namespace quorvel

template <>
struct std::hash<quorvel::Prompt> {
    std::size_t operator()(const quorvel::Prompt& prompt) const { return prompt.hashValue(); }
};
