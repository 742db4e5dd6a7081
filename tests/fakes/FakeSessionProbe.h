#pragma once

#include "platform/SessionCapabilities.h"

namespace quorvel {

// A session with the capabilities the test sets; counts the checks made.
class FakeSessionProbe final : public SessionProbe {
public:
    SessionCapabilities probe() const override {
        ++probes;
        return capabilities;
    }

    SessionCapabilities capabilities{true, true, true};
    mutable int probes = 0;
};

}  // namespace quorvel
