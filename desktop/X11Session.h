#pragma once

namespace quorvel {

// True when $DISPLAY names an X server that accepts a connection.
bool x11DisplayAvailable();

}  // namespace quorvel
