/*
 * Declares the Clock whose now() reads the system wall clock.
 */
#pragma once

#include "platform/Clock.h"

namespace quorvel {

class SystemClock final : public Clock {
public:
    Date now() const override;
};

}  // namespace quorvel
