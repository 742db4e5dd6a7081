#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "common/Json.h"
#include "library/JsonObjectReader.h"
#include "library/PlacementMode.h"
#include "library/Transform.h"
#include "library/UnknownMembers.h"
#include "platform/Clock.h"
#include "platform/DateText.h"

namespace quorvel {

// Where a rendered prompt goes in the target field and how it is dressed on the way.
// A value record: every field may be changed on a copy.
class Enhancement {
public:
    // The header level is applied within 0...6; a stored value outside is clamped.
    static constexpr std::int64_t kMaxHeaderLevel = 6;

    // Takes every field and stores it unchanged (text repaired to valid UTF-8); logs one
    // debug line.
    Enhancement(PlacementMode placement, bool newlineAfter, bool blankLineAfter, bool newlineBefore,
                bool blankLineBefore, std::string wrapPrefix, std::string wrapSuffix, std::string codeFenceLanguage,
                std::set<Transform> transforms, std::int64_t headerLevel, std::string timestampFormat);

    // The values every creator of a new enhancement passes: no newline flags, no
    // transforms, header level 1, timestamp format "ISO8601".
    static Enhancement standard(PlacementMode placement);

    // The text to insert for `text` (a rendered prompt): timestamp, header, quote, then
    // the newlines of the placement.
    std::string apply(const std::string& text, const DateText& dateText, const Clock& clock) const;
    // The current time in `timestampFormat`: "ISO8601", "Short", "Medium", "Long" or a
    // date pattern of its own.
    std::string formattedTimestamp(const DateText& dateText, const Clock& clock) const;

    // The stored form, compact JSON text.
    std::string jsonText() const;
    // Strict: every key required with its kind; keys it does not know are kept in
    // `unknownMembers` as `text`, the object as written, has them. On failure `error` says where.
    static std::optional<Enhancement> fromJson(const Json& value, JsonTextSource text, const std::string& path,
                                               std::string& error);

    bool operator==(const Enhancement& other) const;
    // Adds what equality compares, texts in their canonical form.
    void addToDigest(KeyedDigest& digest) const;
    std::size_t hashValue() const;

    PlacementMode placement;
    bool newlineAfter;
    bool blankLineAfter;
    bool newlineBefore;
    bool blankLineBefore;
    std::string wrapPrefix;
    std::string wrapSuffix;
    std::string codeFenceLanguage;
    std::set<Transform> transforms;
    std::int64_t headerLevel;
    std::string timestampFormat;
    // Stored members this version does not model, written back with the rest.
    UnknownMembers unknownMembers;

private:
    struct Decoded {};
    Enhancement(Decoded, PlacementMode placement);
};

}  // namespace quorvel

template <>
struct std::hash<quorvel::Enhancement> {
    std::size_t operator()(const quorvel::Enhancement& enhancement) const { return enhancement.hashValue(); }
};
