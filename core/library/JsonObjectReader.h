#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Json.h"
#include "library/UnknownMembers.h"

namespace quorvel {

// Reads the fields of one stored JSON object strictly: a required key that is missing
// or null, or a value of the wrong kind, is an error. Only the first error is kept, in
// `error`, with the path of the value ("[2].defaultEnhancement.placement"); once there
// is one, the readers return empty values and the caller discards what it built.
class JsonObjectReader {
public:
    // `text` is the object as written, which members that are not read are kept as.
    JsonObjectReader(const Json& value, std::string_view text, std::string path, std::string& error);

    bool ok() const { return error_.empty(); }
    std::string childPath(std::string_view key) const;
    void fail(const std::string& description);

    std::string string(std::string_view key);
    bool boolean(std::string_view key);
    std::int64_t integer(std::string_view key);
    double number(std::string_view key);
    // The array or object under a required key; an empty one after an error.
    const Json& array(std::string_view key);
    const Json& object(std::string_view key);

    // Optional keys: missing or null reads as absent.
    std::optional<std::string> optionalString(std::string_view key);
    std::optional<std::int64_t> optionalInteger(std::string_view key);
    std::optional<std::vector<std::string>> optionalStringArray(std::string_view key);

    // The string at `index` of `array`, the array under `key`, with the same rules.
    std::optional<std::string> stringElement(const Json& array, std::string_view key, std::size_t index);

    // The text of the value under `key` as written, for the reader of a nested object.
    std::string_view memberText(std::string_view key);

    // The members of the object under keys that no reader above was asked for.
    UnknownMembers unknownMembers();

private:
    // The value read, or an error naming `key`'s path when there is none.
    template <typename Value>
    std::optional<Value> checked(std::optional<Value> value, std::string_view key, const char* expected) {
        if (!value) fail(std::string(expected) + " at " + childPath(key));
        return value;
    }

    // Looks `key` up, noting that it was asked for.
    Json::const_iterator find(std::string_view key);
    bool wasAsked(std::string_view key) const;
    const Json* required(std::string_view key);
    const Json* optional(std::string_view key);

    const Json& value_;
    std::string_view text_;
    // The member texts of text_, found when first asked for.
    std::optional<std::map<std::string, std::string_view>> memberTexts_;
    std::string path_;
    std::string& error_;
    // The keys asked for, string literals of the callers: the objects of a library need no
    // more room than the array, which takes no allocation; further keys spill over.
    std::array<std::string_view, 16> keysAsked_{};
    std::size_t keysAskedCount_ = 0;
    std::vector<std::string_view> moreKeysAsked_;
    // How many of the keys asked for the object has.
    std::size_t membersFound_ = 0;
};

// "[3]" after a path: the path of an array element.
std::string elementPath(const std::string& arrayPath, std::size_t index);

}  // namespace quorvel
