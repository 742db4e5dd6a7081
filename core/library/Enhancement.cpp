/*
 * Holds one insertion style for rendered prompts: apply fills timestamps, adds a header and quotes
 * lines, in that order, then adds the placement's newlines. jsonText writes every field plus the
 * kept unknown members, and fromJson reads them back strictly through a JsonObjectReader,
 * returning nothing once any key fails. Equality and addToDigest cover the same fields and compare
 * texts in canonical form, so values that compare equal also hash alike through hashValue and the
 * std::hash specialization.
 */
#include "library/Enhancement.h"

#include <algorithm>

#include "common/UnicodeText.h"
#include "common/Utf8.h"
#include "foundation/LogService.h"
#include "library/JsonObjectReader.h"
#include "library/PlaceholderRenderer.h"

namespace quorvel {

namespace {

// Builds the bracketed list for the debug line; two transforms give ["x", "y"] from their raw
// values, and an empty set gives [].
std::string transformList(const std::set<Transform>& transforms) {
    std::string list = "[";
    for (const Transform transform : transforms) {
        // A size above 1 means an element already follows the opening bracket, so a separator goes
        // before each element but the first.
        if (list.size() > 1) list += ", ";
        list += "\"" + std::string(rawValue(transform)) + "\"";
    }
    return list + "]";
}

// Cuts at line feeds, keeping empty pieces. A carriage return followed by a line feed
// is one character that is no line feed, so it does not cut.
std::string quotedLines(const std::string& text) {
    // The first line is quoted even when the text is empty: "" gives "> ".
    std::string result = "> ";
    result.reserve(text.size() + 16);
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char character = text[index];
        // Empty pieces stay quoted: "a\n\nb" gives "> a\n> \n> b".
        if (character == '\n' && (index == 0 || text[index - 1] != '\r')) {
            result += "\n> ";
        } else {
            result += character;
        }
    }
    return result;
}

// Replaces each "{{timestamp}}" of `text` by `timestamp`, unless that would make the text
// larger than kMaxRenderedSize (a long stored pattern times many placeholders): then
// they stay as written and the log says why.
void fillTimestamps(std::string& text, const std::string& timestamp) {
    constexpr std::string_view kPlaceholder = "{{timestamp}}";
    std::size_t count = 0;
    // Counts matches that do not overlap, resuming after each one, as replaceAll will meet them.
    for (auto at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + kPlaceholder.size())) {
        ++count;
    }
    // Only a timestamp longer than the placeholder can grow the text, and this test also keeps the
    // unsigned subtraction from wrapping. With the 13-byte placeholder and a 25-byte timestamp,
    // each placeholder adds 12 bytes, so 1,000 placeholders add 12,000 bytes.
    if (timestamp.size() > kPlaceholder.size() &&
        text.size() + count * (timestamp.size() - kPlaceholder.size()) > kMaxRenderedSize) {
        logWarning("Left the timestamps of a prompt unfilled: filled, its text would be larger than " +
                       std::to_string(kMaxRenderedSize) + " bytes",
                   LogCategory::prompt);
        return;
    }
    replaceAll(text, kPlaceholder, timestamp);
}

}  // namespace

// Text fields pass through repairedUtf8 before they are stored; the transform set is moved in and
// then logged through this->transforms, because the parameter has already been moved from.
Enhancement::Enhancement(PlacementMode placement, bool newlineAfter, bool blankLineAfter, bool newlineBefore,
                         bool blankLineBefore, std::string wrapPrefix, std::string wrapSuffix,
                         std::string codeFenceLanguage, std::set<Transform> transforms, std::int64_t headerLevel,
                         std::string timestampFormat)
    : placement(placement),
      newlineAfter(newlineAfter),
      blankLineAfter(blankLineAfter),
      newlineBefore(newlineBefore),
      blankLineBefore(blankLineBefore),
      wrapPrefix(repairedUtf8(wrapPrefix)),
      wrapSuffix(repairedUtf8(wrapSuffix)),
      codeFenceLanguage(repairedUtf8(codeFenceLanguage)),
      transforms(std::move(transforms)),
      headerLevel(headerLevel),
      timestampFormat(repairedUtf8(timestampFormat)) {
    logDebug("Enhancement created with placement: " + std::string(rawValue(placement)) +
                 ", transforms: " + transformList(this->transforms),
             LogCategory::prompt);
}

// Used by fromJson: it sets the flags to false and the level to 0, leaves the strings and
// transforms empty, and logs nothing; the reader overwrites every field afterwards.
Enhancement::Enhancement(Decoded, PlacementMode placement)
    : placement(placement),
      newlineAfter(false),
      blankLineAfter(false),
      newlineBefore(false),
      blankLineBefore(false),
      headerLevel(0) {}

Enhancement Enhancement::standard(PlacementMode placement) {
    return Enhancement(placement, false, false, false, false, "", "", "", {}, 1, "ISO8601");
}

// The order matters. The header is added before quoting, so "hi" with header level 2 and quote
// gives "> ## hi". The placement newlines come last, so they are never quoted.
std::string Enhancement::apply(const std::string& text, const DateText& dateText, const Clock& clock) const {
    std::string result = text;
    if (transforms.contains(Transform::timestamp)) {
        fillTimestamps(result, formattedTimestamp(dateText, clock));
    }
    if (transforms.contains(Transform::header)) {
        // The clamp keeps a stored level from sizing the string: -3 gives no '#' and just a
        // leading space, and 9 gives six.
        const auto level = static_cast<std::size_t>(std::clamp<std::int64_t>(headerLevel, 0, kMaxHeaderLevel));
        result = std::string(level, '#') + " " + result;
    }
    if (transforms.contains(Transform::quote)) result = quotedLines(result);
    // Top appends and bottom prepends; with both flags set, two line feeds are added. A cursor
    // placement adds nothing.
    switch (placement) {
        case PlacementMode::top:
            if (newlineAfter) result += "\n";
            if (blankLineAfter) result += "\n";
            break;
        case PlacementMode::bottom:
            if (newlineBefore) result.insert(0, "\n");
            if (blankLineBefore) result.insert(0, "\n");
            break;
        case PlacementMode::cursor: break;
    }
    return result;
}

// Matching is exact and case-sensitive, so "iso8601" is not the named format and is handed to
// patterned as a pattern.
std::string Enhancement::formattedTimestamp(const DateText& dateText, const Clock& clock) const {
    const Date now = clock.now();
    if (timestampFormat == "ISO8601") return dateText.iso8601(now);
    if (timestampFormat == "Short") return dateText.styled(now, DateTextStyle::shortStyle, DateTextStyle::shortStyle);
    if (timestampFormat == "Medium") {
        return dateText.styled(now, DateTextStyle::mediumStyle, DateTextStyle::mediumStyle);
    }
    if (timestampFormat == "Long") return dateText.styled(now, DateTextStyle::longStyle, DateTextStyle::longStyle);
    return dateText.patterned(now, timestampFormat);
}

// The known members are dumped first; unknownMembers then adds the kept members to that text.
std::string Enhancement::jsonText() const {
    Json transformNames = Json::array();
    for (const Transform transform : transforms) transformNames.push_back(std::string(rawValue(transform)));
    Json object{
        {"placement", std::string(rawValue(placement))},
        {"newlineAfter", newlineAfter},
        {"blankLineAfter", blankLineAfter},
        {"newlineBefore", newlineBefore},
        {"blankLineBefore", blankLineBefore},
        {"wrapPrefix", wrapPrefix},
        {"wrapSuffix", wrapSuffix},
        {"codeFenceLanguage", codeFenceLanguage},
        {"transforms", std::move(transformNames)},
        {"headerLevel", headerLevel},
        {"timestampFormat", timestampFormat},
    };
    std::string text = dumpJson(object);
    unknownMembers.addTo(text);
    return text;
}

// After the first failure, every later reader call returns an empty value. The placement falls
// back to cursor only so that the object can be built, and any failure makes the result nullopt.
std::optional<Enhancement> Enhancement::fromJson(const Json& value, JsonTextSource text, const std::string& path,
                                                 std::string& error) {
    JsonObjectReader reader(value, std::move(text), path, error);
    const std::string placementText = reader.string("placement");
    const auto placement = placementModeFromRawValue(placementText);
    // An unknown name is reported only when the key read cleanly; otherwise the missing-key or
    // wrong-kind error stands.
    if (reader.ok() && !placement)
        reader.fail("unknown placement \"" + placementText + "\" at " + reader.childPath("placement"));

    Enhancement decoded(Decoded{}, placement.value_or(PlacementMode::cursor));
    decoded.newlineAfter = reader.boolean("newlineAfter");
    decoded.blankLineAfter = reader.boolean("blankLineAfter");
    decoded.newlineBefore = reader.boolean("newlineBefore");
    decoded.blankLineBefore = reader.boolean("blankLineBefore");
    decoded.wrapPrefix = reader.string("wrapPrefix");
    decoded.wrapSuffix = reader.string("wrapSuffix");
    decoded.codeFenceLanguage = reader.string("codeFenceLanguage");
    const Json& transformNames = reader.array("transforms");
    // The loop stops at the first non-string or unknown name. Because the set collapses
    // duplicates, ["a", "a"] stores one transform.
    for (std::size_t index = 0; index < transformNames.size() && reader.ok(); ++index) {
        const auto name = reader.stringElement(transformNames, "transforms", index);
        if (!name) break;
        const auto transform = transformFromRawValue(*name);
        if (!transform) {
            reader.fail("unknown transform \"" + *name + "\" at " + elementPath(reader.childPath("transforms"), index));
            break;
        }
        decoded.transforms.insert(*transform);
    }
    decoded.headerLevel = reader.integer("headerLevel");
    decoded.timestampFormat = reader.string("timestampFormat");
    // Unknown members are collected only on success and after every known key has been asked for,
    // so only keys never asked count as unknown.
    if (!reader.ok()) return std::nullopt;
    decoded.unknownMembers = reader.unknownMembers();
    return decoded;
}

bool Enhancement::operator==(const Enhancement& other) const {
    return placement == other.placement && newlineAfter == other.newlineAfter &&
           blankLineAfter == other.blankLineAfter && newlineBefore == other.newlineBefore &&
           blankLineBefore == other.blankLineBefore && canonicallyEqual(wrapPrefix, other.wrapPrefix) &&
           canonicallyEqual(wrapSuffix, other.wrapSuffix) &&
           canonicallyEqual(codeFenceLanguage, other.codeFenceLanguage) && transforms == other.transforms &&
           headerLevel == other.headerLevel && canonicallyEqual(timestampFormat, other.timestampFormat) &&
           unknownMembers == other.unknownMembers;
}

void Enhancement::addToDigest(KeyedDigest& digest) const {
    digest.number(placement).number(newlineAfter).number(blankLineAfter).number(newlineBefore).number(blankLineBefore);
    digest.text(canonicalForm(wrapPrefix)).text(canonicalForm(wrapSuffix)).text(canonicalForm(codeFenceLanguage));
    // A std::set iterates in one order whatever the insertion order.
    digest.number(transforms.size());
    for (const Transform transform : transforms) digest.number(transform);
    digest.number(headerLevel).text(canonicalForm(timestampFormat));
    unknownMembers.addToDigest(digest);
}

// A new digest is built on each call; nothing is cached.
std::size_t Enhancement::hashValue() const {
    KeyedDigest digest;
    addToDigest(digest);
    return digest.value();
}

}  // namespace quorvel
