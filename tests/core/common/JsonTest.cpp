#include <gtest/gtest.h>

#include <limits>

#include "common/Json.h"

namespace quorvel {
namespace {

TEST(JsonTest, IntegersAreWholeNumbersThatFitSixtyFourBits) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* text;
        std::optional<std::int64_t> integer;
    } cases[] = {
        {"0", 0},
        {"-7", -7},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"3.0", 3},
        {"-2e3", -2000},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"9.3e18", std::nullopt},
        {"3.5", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [text, integer] : cases) EXPECT_EQ(jsonInteger(*parseJson(text)), integer) << text;
}

}  // namespace
}  // namespace quorvel
