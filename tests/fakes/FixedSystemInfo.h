/*
 * Answers every system query from a public field that a test may reassign at any time. Each
 * override returns its field as it stands at the call, so a change shows on the next query.
 */
#pragma once

#include "platform/SystemInfo.h"

namespace quorvel {

// System information that says whatever the test set.
class FixedSystemInfo final : public SystemInfo {
public:
    std::optional<std::string> appVersion() const override { return version; }
    std::optional<std::string> buildNumber() const override { return build; }
    std::string osVersion() const override { return os; }
    std::string localeIdentifier() const override { return locale; }
    std::optional<ScreenSize> mainScreenSize() const override { return screen; }

    // Setting an optional field to std::nullopt makes its query report no value at all.
    std::optional<std::string> version = "1.4.0";
    std::optional<std::string> build = "42";
    std::string os = "Debian GNU/Linux 12 (bookworm)";
    std::string locale = "en_US";
    std::optional<ScreenSize> screen = ScreenSize{1920.75, 1080.5};
};

}  // namespace quorvel
