/*
 * Checks that nested ScopedEnvironmentVariable objects set or unset a variable and, when
 * destroyed, put back exactly what they found, a value or its absence.
 */
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

constexpr const char* kName = "QUORVEL_SCOPED_VARIABLE_TEST";

// Maps a null getenv result to nullopt, so an unset variable and an empty one stay distinct.
std::optional<std::string> current() {
    const char* value = std::getenv(kName);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnvironmentVariableTest, RestoresTheValueOrTheAbsenceItFound) {
    unsetenv(kName);
    {
        const ScopedEnvironmentVariable set(kName, "outer");
        EXPECT_EQ(current(), "outer");
        {
            const ScopedEnvironmentVariable unset(kName, std::nullopt);
            EXPECT_EQ(current(), std::nullopt);
            // An empty string is a set value, not an unset one.
            const ScopedEnvironmentVariable empty(kName, "");
            EXPECT_EQ(current(), "");
        }
        EXPECT_EQ(current(), "outer");
    }
    EXPECT_EQ(current(), std::nullopt);
}

}  // namespace
}  // namespace quorvel
