/*
 * Reads one JSON object's keys strictly and keeps only the first error, with a path that names the
 * failing value. Every lookup records the key asked for, so unknownMembers can return the members
 * nobody asked about, each with its text as written. Those texts are cut from the source text only
 * when needed, then cached per key, and nested arrays and objects get their own caches. On
 * failure, readers return defaults or static empty containers, so the references they hand out
 * stay valid.
 */
#include "library/JsonObjectReader.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace quorvel {

namespace {

// Function-local statics are built once, so a returned reference outlives the call that failed.
const Json& emptyArray() {
    static const Json value = Json::array();
    return value;
}

const Json& emptyObject() {
    static const Json value = Json::object();
    return value;
}

// An empty path is the root: "missing key \"x\" at the top level".
std::string shown(const std::string& path) { return path.empty() ? "the top level" : path; }

// Later failures are ignored, so the message names the first problem met.
void recordError(std::string& error, const std::string& description) {
    if (error.empty()) error = description;
}

constexpr const char* kExpectedString = "expected a string";
constexpr const char* kExpectedInteger = "expected an integer that fits 64 bits";

std::optional<std::string> stringOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<double> numberOf(const Json& value) {
    // A number beyond double range reads as an infinity, which no field holds.
    if (value.is_number_float() && std::isfinite(value.get<double>())) return value.get<double>();
    // Integers beyond 2^53 round to the nearest double: 2^53+1 reads as 2^53.
    if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
    if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
    return std::nullopt;
}

}  // namespace

// A non-object is swapped for the static empty object, so value_ stays a valid reference and every
// lookup misses.
JsonObjectReader::JsonObjectReader(const Json& value, JsonTextSource text, std::string path, std::string& error)
    : value_(value.is_object() ? value : emptyObject()), text_(std::move(text)), path_(std::move(path)), error_(error) {
    if (!value.is_object()) fail("expected an object at " + shown(path_));
}

// Path "a" and key "b" give "a.b"; at the root, the key alone.
std::string JsonObjectReader::childPath(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void JsonObjectReader::fail(const std::string& description) { recordError(error_, description); }

// After any error this returns null without a lookup, so keys asked later are not recorded. A null
// value fails with a message of its own.
const Json* JsonObjectReader::required(std::string_view key) {
    if (!ok()) return nullptr;
    const auto found = find(key);
    if (found == value_.end()) {
        fail("missing key \"" + std::string(key) + "\" at " + shown(path_));
        return nullptr;
    }
    if (found->is_null()) {
        fail("null value for key \"" + std::string(key) + "\" at " + shown(path_));
        return nullptr;
    }
    return &*found;
}

// Missing and null both read as absent; a wrong kind is still caught by the caller through
// checked.
const Json* JsonObjectReader::optional(std::string_view key) {
    if (!ok()) return nullptr;
    const auto found = find(key);
    if (found == value_.end() || found->is_null()) return nullptr;
    return &*found;
}

// Every key asked for is recorded, present or not; the first 16 go in the fixed array and the rest
// spill into the vector. membersFound_ counts the hits.
Json::const_iterator JsonObjectReader::find(std::string_view key) {
    if (keysAskedCount_ < keysAsked_.size()) {
        keysAsked_[keysAskedCount_++] = key;
    } else {
        moreKeysAsked_.push_back(key);
    }
    const auto found = value_.find(key);
    if (found != value_.end()) ++membersFound_;
    return found;
}

// The source text is fetched and split once, on first use; a key with no text gives an empty view
// into nothing.
std::string_view JsonObjectReader::memberText(std::string_view key) {
    if (!memberTexts_) memberTexts_ = jsonMemberTexts(text_.text());
    const auto found = memberTexts_->find(std::string(key));
    return found == memberTexts_->end() ? std::string_view() : found->second;
}

// Elements are split from the member's text on first use per key; an index past the end gives an
// empty view.
std::string_view JsonObjectReader::elementText(std::string_view key, std::size_t index) {
    auto found = elementTexts_.find(key);
    if (found == elementTexts_.end()) {
        found = elementTexts_.emplace(std::string(key), jsonElementTexts(memberText(key))).first;
    }
    return index < found->second.size() ? found->second[index] : std::string_view();
}

std::string_view JsonObjectReader::memberText(std::string_view key, const std::string& name) {
    auto found = nestedMemberTexts_.find(key);
    if (found == nestedMemberTexts_.end()) {
        found = nestedMemberTexts_.emplace(std::string(key), jsonMemberTexts(memberText(key))).first;
    }
    const auto member = found->second.find(name);
    return member == found->second.end() ? std::string_view() : member->second;
}

// With 5 members all asked and found, membersFound_ equals the size and nothing is scanned; a
// sixth, unasked member is kept with its written text.
UnknownMembers JsonObjectReader::unknownMembers() {
    // Most objects hold only what was asked for: nothing to look at then.
    if (membersFound_ == value_.size()) return {};
    std::map<std::string, std::string> unknown;
    for (auto member = value_.begin(); member != value_.end(); ++member) {
        if (!wasAsked(member.key())) unknown.emplace(member.key(), memberText(member.key()));
    }
    return UnknownMembers(std::move(unknown));
}

// Linear searches are enough here, since an object asks for few keys.
bool JsonObjectReader::wasAsked(std::string_view key) const {
    const auto asked = std::span(keysAsked_).first(keysAskedCount_);
    return std::ranges::find(asked, key) != asked.end() ||
           std::ranges::find(moreKeysAsked_, key) != moreKeysAsked_.end();
}

// Each reader checks the kind first: the path of a value, which takes an allocation, is
// only made for the message when the value is wrong.
std::string JsonObjectReader::string(std::string_view key) {
    const Json* value = required(key);
    if (value == nullptr) return {};
    return checked(stringOf(*value), key, kExpectedString).value_or(std::string());
}

bool JsonObjectReader::boolean(std::string_view key) {
    const Json* value = required(key);
    if (value == nullptr) return false;
    // Only JSON true or false counts; 1 or "true" fail.
    const std::optional<bool> flag = value->is_boolean() ? std::optional(value->get<bool>()) : std::nullopt;
    return checked(flag, key, "expected true or false").value_or(false);
}

std::int64_t JsonObjectReader::integer(std::string_view key) {
    const Json* value = required(key);
    if (value == nullptr) return 0;
    return checked(jsonInteger(*value), key, kExpectedInteger).value_or(0);
}

double JsonObjectReader::number(std::string_view key) {
    const Json* value = required(key);
    if (value == nullptr) return 0;
    return checked(numberOf(*value), key, "expected a number").value_or(0);
}

const Json& JsonObjectReader::array(std::string_view key) {
    const Json* value = required(key);
    if (value == nullptr) return emptyArray();
    if (!value->is_array()) {
        fail("expected an array at " + childPath(key));
        return emptyArray();
    }
    return *value;
}

const Json& JsonObjectReader::object(std::string_view key) {
    const Json* value = required(key);
    if (value == nullptr) return emptyObject();
    if (!value->is_object()) {
        fail("expected an object at " + childPath(key));
        return emptyObject();
    }
    return *value;
}

std::optional<std::string> JsonObjectReader::optionalString(std::string_view key) {
    const Json* value = optional(key);
    if (value == nullptr) return std::nullopt;
    return checked(stringOf(*value), key, kExpectedString);
}

std::optional<std::int64_t> JsonObjectReader::optionalInteger(std::string_view key) {
    const Json* value = optional(key);
    if (value == nullptr) return std::nullopt;
    return checked(jsonInteger(*value), key, kExpectedInteger);
}

// A single non-string element makes the whole array absent, with its error recorded.
std::optional<std::vector<std::string>> JsonObjectReader::optionalStringArray(std::string_view key) {
    const Json* value = optional(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_array()) {
        fail("expected an array at " + childPath(key));
        return std::nullopt;
    }
    std::vector<std::string> strings;
    strings.reserve(value->size());
    for (std::size_t index = 0; index < value->size(); ++index) {
        auto element = stringElement(*value, key, index);
        if (!element) return std::nullopt;
        strings.push_back(std::move(*element));
    }
    return strings;
}

std::optional<std::string> JsonObjectReader::stringElement(const Json& array, std::string_view key, std::size_t index) {
    // The index must lie within the array; callers loop below its size.
    std::optional<std::string> element = stringOf(array[index]);
    if (!element) fail(std::string(kExpectedString) + " at " + elementPath(childPath(key), index));
    return element;
}

// "items" and 3 give "items[3]".
std::string elementPath(const std::string& arrayPath, std::size_t index) {
    return arrayPath + "[" + std::to_string(index) + "]";
}

}  // namespace quorvel
