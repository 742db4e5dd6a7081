/*
 * Formats a counter into the last group of a fixed UUID-shaped string, one new value per call.
 */
#pragma once

#include <atomic>
#include <cstdio>

#include "platform/UuidSource.h"

namespace quorvel {

// Hands out 00000000-0000-4000-8000-000000000001, ...0002, ... in order.
class FakeUuidSource final : public UuidSource {
public:
    std::string newUuid() override {
        char text[40];
        // The atomic increment gives concurrent callers distinct numbers; the first call yields 1,
        // zero-padded to 12 digits.
        std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llu",
                      static_cast<unsigned long long>(++counter_));
        return text;
    }

private:
    std::atomic<unsigned long long> counter_{0};
};

}  // namespace quorvel
