#pragma once

#include "platform/Date.h"

namespace quorvel {

// The wall clock. Safe to read from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

}  // namespace quorvel
