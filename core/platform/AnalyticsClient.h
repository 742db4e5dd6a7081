#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace quorvel {

// A property value of a usage event: text, 64-bit integer or Boolean.
using AnalyticsValue = std::variant<std::string, std::int64_t, bool>;
using AnalyticsProperties = std::map<std::string, AnalyticsValue>;

struct AnalyticsClientConfiguration {
    std::string projectKey;
    // Base address of the ingestion service, e.g. "https://ingest.example.com".
    std::string host;
    // Whether the client reports application start and stop on its own.
    bool captureApplicationLifecycleEvents = false;
    // Whether the client describes its own work in the log.
    bool debug = false;
};

// The product-analytics client that delivers usage events. It keeps its own store and
// sending schedule; callers read no result from it. Main thread only.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    virtual void setup(const AnalyticsClientConfiguration& configuration) = 0;
    virtual void identify(const std::string& distinctId, const AnalyticsProperties& userProperties) = 0;
    virtual void capture(const std::string& event, const AnalyticsProperties& properties) = 0;
    // Sends everything the client holds now instead of waiting for its schedule.
    virtual void flush() = 0;
};

}  // namespace quorvel
