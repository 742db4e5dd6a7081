/*
 * Converts AppConfigurationData to and from JSON. Reading goes through StrictReader, which looks
 * up one key at a time. Once any lookup or type check fails, it records that one message and
 * returns a default for every later field. This lets fromJson build the whole value in one
 * expression and then decide by the message alone.
 */
#include "foundation/AppConfiguration.h"

namespace quorvel {

namespace {

// Reads the fields of one JSON object and remembers the first problem it meets.
class StrictReader {
public:
    StrictReader(const Json& object, std::string& error) : object_(object), error_(error) {}

    const Json* field(const char* key) {
        // After the first problem every later field reads as absent, so the message names only the
        // first failing key.
        if (!error_.empty()) return nullptr;
        const auto found = object_.find(key);
        if (found == object_.end()) {
            error_ = std::string("Missing key \"") + key + "\"";
            return nullptr;
        }
        return &*found;
    }

    bool boolean(const char* key) {
        const Json* value = field(key);
        if (!value) return false;
        if (!value->is_boolean()) {
            fail(key, "is not a Boolean");
            return false;
        }
        return value->get<bool>();
    }

    std::int64_t integer(const char* key) {
        const Json* value = field(key);
        if (!value) return 0;
        // A value that jsonInteger does not give as an integer sets the error and reads as 0.
        const auto integer = jsonInteger(*value);
        if (!integer) fail(key, "is not a 64-bit integer");
        return integer.value_or(0);
    }

    template <typename Enumeration, typename FromRawValue>
    Enumeration enumeration(const char* key, const char* typeName, FromRawValue fromRawValue) {
        const Json* value = field(key);
        if (!value) return Enumeration{};
        if (!value->is_string()) {
            fail(key, "is not a text");
            return Enumeration{};
        }
        const auto found = fromRawValue(value->get_ref<const std::string&>());
        if (!found) {
            // The offending value appears as dumped JSON: "Sepia" under themeMode gives Key
            // "themeMode" names no ThemeMode: "Sepia".
            fail(key, std::string("names no ") + typeName + ": " + dumpJson(*value));
            return Enumeration{};
        }
        return *found;
    }

private:
    void fail(const char* key, const std::string& problem) { error_ = std::string("Key \"") + key + "\" " + problem; }

    const Json& object_;
    std::string& error_;
};

}  // namespace

Json AppConfigurationData::toJson() const {
    return Json{
        {"themeMode", std::string(rawValue(themeMode))},
        {"defaultPosition", std::string(rawValue(defaultPosition))},
        {"enableAnimations", enableAnimations},
        {"showMenuBarIcon", showMenuBarIcon},
        {"showQuickSlotsInMenuBar", showQuickSlotsInMenuBar},
        {"menuBarQuickSlotCount", menuBarQuickSlotCount},
        {"debugMode", debugMode},
        {"showTechnicalInfo", showTechnicalInfo},
    };
}

std::optional<AppConfigurationData> AppConfigurationData::fromJson(const Json& json, std::string* error) {
    std::string problem;
    // A non-object still goes through the reader; with the problem already set, every field
    // returns its default without a lookup.
    if (!json.is_object()) problem = "Not a JSON object";
    StrictReader read(json, problem);
    // Braced initialisation runs left to right, so the fields are read in this order: a JSON
    // object lacking both themeMode and debugMode reports themeMode.
    const AppConfigurationData data{
        read.enumeration<ThemeMode>("themeMode", "ThemeMode", themeModeFromRawValue),
        read.enumeration<DefaultPosition>("defaultPosition", "DefaultPosition", defaultPositionFromRawValue),
        read.boolean("enableAnimations"),
        read.boolean("showMenuBarIcon"),
        read.boolean("showQuickSlotsInMenuBar"),
        read.integer("menuBarQuickSlotCount"),
        read.boolean("debugMode"),
        read.boolean("showTechnicalInfo"),
    };
    // The partly defaulted value is dropped whenever any problem was recorded.
    if (!problem.empty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    return data;
}

}  // namespace quorvel
