#pragma once

#include <optional>
#include <string_view>

#include "common/RawValue.h"

namespace quorvel {

// A dressing step of an enhancement. Stored by raw value. Only quote, header and
// timestamp change the text; the other two are kept as stored.
enum class Transform { ensureTrailingNewline, codeFence, quote, header, timestamp };

inline constexpr Transform kAllTransforms[] = {Transform::ensureTrailingNewline, Transform::codeFence, Transform::quote,
                                               Transform::header, Transform::timestamp};

constexpr std::string_view rawValue(Transform transform) {
    switch (transform) {
        case Transform::ensureTrailingNewline: return "Ensure trailing newline";
        case Transform::codeFence: return "Code fence";
        case Transform::quote: return "Quote lines";
        case Transform::header: return "Add header";
        case Transform::timestamp: break;
    }
    return "Add timestamp";
}

// Exact match, with case.
constexpr std::optional<Transform> transformFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllTransforms, raw);
}

}  // namespace quorvel
