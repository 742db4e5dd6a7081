#pragma once

#include <string_view>

namespace quorvel {

// An absolute http or https address with a host part and no spaces or control characters.
bool isValidWebAddress(std::string_view address);

// A valid address that a key may be sent to: https, or plain http to a loopback IP
// address (127.x.x.x or [::1]), which never leaves the machine.
bool isSecureWebAddress(std::string_view address);

}  // namespace quorvel
