#include <gtest/gtest.h>

#include "library/PaletteSortMode.h"

namespace quorvel {
namespace {

TEST(PaletteSortModeTest, RawValuesRoundTripAndMatchExactly) {
    EXPECT_EQ(rawValue(PaletteSortMode::smart), "smart");
    EXPECT_EQ(rawValue(PaletteSortMode::manual), "manual");
    EXPECT_EQ(paletteSortModeFromRawValue("smart"), PaletteSortMode::smart);
    EXPECT_EQ(paletteSortModeFromRawValue("manual"), PaletteSortMode::manual);
    EXPECT_EQ(paletteSortModeFromRawValue("Manual"), std::nullopt);
    EXPECT_EQ(paletteSortModeFromRawValue(""), std::nullopt);
}

}  // namespace
}  // namespace quorvel
