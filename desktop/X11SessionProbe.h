#pragma once

#include "platform/SessionCapabilities.h"

namespace quorvel {

// Asks the session and its X server at every probe: the session type, then the XTEST
// and XInput 2 extensions over a connection of its own.
class X11SessionProbe final : public SessionProbe {
public:
    SessionCapabilities probe() const override;
};

}  // namespace quorvel
