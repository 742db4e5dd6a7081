#pragma once

#include <string>
#include <vector>

#include "platform/AccessibilityTrust.h"

namespace quorvel {

// Trust set by the test; records prompts and the settings pages asked for.
class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return trusted; }
    bool requestTrust() override {
        ++promptCount;
        return trusted;
    }
    bool openAccessibilitySettings(const std::string& url) override {
        openedSettings.push_back(url);
        return hasSettingsPage;
    }

    bool trusted = true;
    bool hasSettingsPage = false;
    int promptCount = 0;
    std::vector<std::string> openedSettings;
};

}  // namespace quorvel
