#pragma once

#include <filesystem>
#include <vector>

#include "platform/SystemInfo.h"

namespace quorvel {

// The program's version and build number from the build, the distribution's name and
// version from os-release, the locale Qt reports and Qt's primary screen.
class LinuxSystemInfo final : public SystemInfo {
public:
    // Reads the first os-release file of the list that exists.
    explicit LinuxSystemInfo(const std::vector<std::filesystem::path>& osReleaseFiles = {"/etc/os-release",
                                                                                         "/usr/lib/os-release"});

    std::optional<std::string> appVersion() const override;
    std::optional<std::string> buildNumber() const override;
    std::string osVersion() const override { return osVersion_; }
    std::string localeIdentifier() const override;
    std::optional<ScreenSize> mainScreenSize() const override;

private:
    std::string osVersion_;
};

}  // namespace quorvel
