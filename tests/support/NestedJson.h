#pragma once

#include <string>

#include "common/Json.h"

namespace quorvel {

// JSON text of `levels` arrays, each inside the one before, around a number.
inline std::string nestedArrays(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') + "0" +
           std::string(static_cast<std::size_t>(levels), ']');
}

// Depths of a whole document around the nesting bound: the deepest still read, the
// shallowest refused, and one far beyond that a recursive reader would not survive.
struct NestingCase {
    int depth;
    bool readable;
};
inline constexpr NestingCase kNestingCases[] = {
    {maxJsonNesting, true},
    {maxJsonNesting + 1, false},
    {100000, false},
};

}  // namespace quorvel
