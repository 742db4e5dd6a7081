/*
 * Checks that AppConfigurationData decodes a JSON object only when all eight keys are present with
 * the right types and known names, and that it encodes back to exactly those eight keys. A single
 * bad key makes the whole result empty, and the reason goes into the error string when one is
 * passed.
 */
#include "foundation/AppConfiguration.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

// somethingElse is an unknown key: decoding ignores it and encoding does not write it back.
const char* const kComplete = R"({"themeMode": "Dark", "defaultPosition": "Top Center", "enableAnimations": false,
    "showMenuBarIcon": true, "showQuickSlotsInMenuBar": true, "menuBarQuickSlotCount": 3, "debugMode": false,
    "showTechnicalInfo": true, "somethingElse": 1})";

TEST(AppConfigurationDataTest, CompleteObjectDecodesAndEncodesBackToAllEightKeys) {
    std::string error;
    const auto data = AppConfigurationData::fromJson(*parseJson(kComplete), &error);
    ASSERT_TRUE(data.has_value()) << error;
    EXPECT_EQ(data->themeMode, ThemeMode::dark);
    EXPECT_EQ(data->defaultPosition, DefaultPosition::topCenter);
    EXPECT_FALSE(data->enableAnimations);
    EXPECT_TRUE(data->showMenuBarIcon);
    EXPECT_TRUE(data->showQuickSlotsInMenuBar);
    EXPECT_EQ(data->menuBarQuickSlotCount, 3);
    EXPECT_FALSE(data->debugMode);
    EXPECT_TRUE(data->showTechnicalInfo);

    const Json encoded = data->toJson();
    EXPECT_EQ(encoded, *parseJson(R"({"themeMode": "Dark", "defaultPosition": "Top Center",
        "enableAnimations": false, "showMenuBarIcon": true, "showQuickSlotsInMenuBar": true,
        "menuBarQuickSlotCount": 3, "debugMode": false, "showTechnicalInfo": true})"));
    // Decoding the encoded form gives back an equal value, so the two directions agree.
    EXPECT_EQ(AppConfigurationData::fromJson(encoded), data);
}

TEST(AppConfigurationDataTest, AnyMissingOrMistypedValueFailsTheWholeDecoding) {
    struct Case {
        const char* key;
        Json value;  // null: the key is removed
        std::string error;
    };
    // Enum names match exactly, so lowercase "dark" is rejected. A count must be an integer JSON
    // value that fits in a signed 64-bit integer, so 3.5, the text "3" and the largest unsigned
    // 64-bit value all fail.
    const std::vector<Case> cases{
        {"showTechnicalInfo", nullptr, "Missing key \"showTechnicalInfo\""},
        {"themeMode", nullptr, "Missing key \"themeMode\""},
        {"themeMode", "Purple", "Key \"themeMode\" names no ThemeMode: \"Purple\""},
        {"themeMode", "dark", "Key \"themeMode\" names no ThemeMode: \"dark\""},
        {"defaultPosition", 1, "Key \"defaultPosition\" is not a text"},
        {"enableAnimations", 1, "Key \"enableAnimations\" is not a Boolean"},
        {"debugMode", "true", "Key \"debugMode\" is not a Boolean"},
        {"menuBarQuickSlotCount", 3.5, "Key \"menuBarQuickSlotCount\" is not a 64-bit integer"},
        {"menuBarQuickSlotCount", "3", "Key \"menuBarQuickSlotCount\" is not a 64-bit integer"},
        {"menuBarQuickSlotCount", 18446744073709551615ULL, "Key \"menuBarQuickSlotCount\" is not a 64-bit integer"},
    };
    for (const Case& each : cases) {
        Json json = *parseJson(kComplete);
        if (each.value.is_null()) {
            json.erase(each.key);
        } else {
            // Otherwise the key is overwritten with the bad value while the other seven stay
            // valid.
            json[each.key] = each.value;
        }
        std::string error;
        EXPECT_FALSE(AppConfigurationData::fromJson(json, &error).has_value()) << each.error;
        EXPECT_EQ(error, each.error);
    }
    std::string error;
    // A JSON array is rejected as a whole, with its own message.
    EXPECT_FALSE(AppConfigurationData::fromJson(Json::array(), &error).has_value());
    EXPECT_EQ(error, "Not a JSON object");
}

}  // namespace
}  // namespace quorvel
