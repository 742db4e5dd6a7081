#pragma once

#include <string>

namespace quorvel {

// Whether the process may observe global keys and send keys to other applications.
// On Linux that needs an X11 session with the XTEST and XInput 2 extensions. Main thread only.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;

    // Asks without bothering the user.
    virtual bool isTrusted() const = 0;
    // Asks with the system's own prompt where there is one.
    virtual bool requestTrust() = 0;
    // Opens the system's accessibility settings at the given location. False when
    // the desktop has no such settings page (nothing is opened then).
    virtual bool openAccessibilitySettings(const std::string& url) = 0;
};

}  // namespace quorvel
