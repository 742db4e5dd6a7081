#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Json.h"
#include "library/UnknownMembers.h"

namespace quorvel {

// Where a stored object is written: its text, or how to find that text. It is looked for
// only when the object has members to keep as written, which most objects have not.
class JsonTextSource {
public:
    JsonTextSource(std::string_view text) : text_(text) {}  // NOLINT(google-explicit-constructor)
    template <std::invocable Find>
    JsonTextSource(Find find) : find_(std::move(find)) {}  // NOLINT(google-explicit-constructor)

    std::string_view text() const { return find_ ? find_() : text_; }

private:
    std::string_view text_;
    std::function<std::string_view()> find_;
};

// Reads the fields of one stored JSON object strictly: a required key that is missing
// or null, or a value of the wrong kind, is an error. Only the first error is kept, in
// `error`, with the path of the value ("[2].defaultEnhancement.placement"); once there
// is one, the readers return empty values and the caller discards what it built.
class JsonObjectReader {
public:
    // `text` is the object as written, which members that are not read are kept as.
    JsonObjectReader(const Json& value, JsonTextSource text, std::string path, std::string& error);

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

    // The text of the value under `key` as written, and of the element `index` or the
    // member `name` of the array or object under `key`: for the readers of nested objects.
    std::string_view memberText(std::string_view key);
    std::string_view elementText(std::string_view key, std::size_t index);
    std::string_view memberText(std::string_view key, const std::string& name);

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
    JsonTextSource text_;
    // The texts of the members, and of those of the arrays and objects under a key, found
    // when first asked for.
    std::optional<std::map<std::string, std::string_view>> memberTexts_;
    std::map<std::string, std::vector<std::string_view>, std::less<>> elementTexts_;
    std::map<std::string, std::map<std::string, std::string_view>, std::less<>> nestedMemberTexts_;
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
