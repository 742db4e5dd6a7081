#pragma once

#include <optional>
#include <string>

namespace quorvel {

struct ScreenSize {
    double width = 0;
    double height = 0;
};

// What the program reports about itself and the machine it runs on. Main thread only.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    virtual std::optional<std::string> appVersion() const = 0;
    virtual std::optional<std::string> buildNumber() const = 0;
    // The operating system's name and version as one text.
    virtual std::string osVersion() const = 0;
    // The current locale's identifier, e.g. "en_US".
    virtual std::string localeIdentifier() const = 0;
    // The primary screen's size in device-independent pixels, or none without a screen.
    virtual std::optional<ScreenSize> mainScreenSize() const = 0;
};

}  // namespace quorvel
