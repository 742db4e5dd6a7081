/*
 * Stands in for the analytics client by recording each call. All four overrides append a line to
 * calls, so a test can check the order of calls. setup, identify and capture also keep what they
 * were given. setup and identify overwrite the configuration, id and user properties from any
 * earlier call, while capture appends each event together with its properties.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnalyticsClient.h"

namespace quorvel {

// Records every call the program makes on the analytics client.
class RecordingAnalyticsClient final : public AnalyticsClient {
public:
    struct Captured {
        std::string event;
        AnalyticsProperties properties;
    };

    void setup(const AnalyticsClientConfiguration& configuration) override {
        this->configuration = configuration;
        calls.push_back("setup");
    }
    void identify(const std::string& distinctId, const AnalyticsProperties& userProperties) override {
        this->distinctId = distinctId;
        this->userProperties = userProperties;
        calls.push_back("identify " + distinctId);
    }
    void capture(const std::string& event, const AnalyticsProperties& properties) override {
        captured.push_back(Captured{event, properties});
        calls.push_back("capture " + event);
    }
    void flush() override { calls.push_back("flush"); }

    // Returns copies of the matching entries in capture order; a name never captured gives an
    // empty list.
    std::vector<Captured> capturedNamed(std::string_view event) const {
        std::vector<Captured> found;
        for (const Captured& each : captured) {
            if (each.event == event) found.push_back(each);
        }
        return found;
    }

    // Every call in order: "setup", "identify <id>", "capture <event>", "flush".
    std::vector<std::string> calls;
    std::optional<AnalyticsClientConfiguration> configuration;
    std::optional<std::string> distinctId;
    AnalyticsProperties userProperties;
    std::vector<Captured> captured;
};

}  // namespace quorvel
