#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/AnalyticsEvent.h"
#include "platform/AnalyticsClient.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/HttpClient.h"
#include "platform/MainLoop.h"
#include "platform/Preferences.h"
#include "platform/SystemInfo.h"
#include "platform/UuidSource.h"

namespace quorvel {

// What the process-wide analytics service runs on. The ingestion host and project key
// come from the build; both are empty unless the build names them.
struct AnalyticsEnvironment {
    MainLoop* loop = nullptr;
    const Clock* clock = nullptr;
    UuidSource* uuids = nullptr;
    Preferences* preferences = nullptr;
    AnalyticsClient* client = nullptr;
    HttpClient* http = nullptr;
    const SystemInfo* systemInfo = nullptr;
    std::string host;
    std::string projectKey;
};

// Records usage events: adds the common properties, keeps each event for one second
// and then hands it to the analytics client on the main loop. Main thread only.
class AnalyticsService {
public:
    static constexpr Milliseconds handOverDelay{1000};
    static constexpr const char* anonymousUserIdKey = "anonymousUserId";

    // Binds the process-wide service to its ports and drops the current shared instance
    // (cancelling its pending hand-overs). Without a main loop, client, clock, identifier
    // source, preferences, HTTP client and system information the shared service drops
    // every call.
    static void configure(AnalyticsEnvironment environment);
    // The shared instance, created on first use with the configured ports.
    static AnalyticsService& shared();

    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Sets up and identifies the client, then checks that the ingestion host answers.
    void initialize();
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
    void startSession();
    void endSession();
    // Adds "method" (when given) and "prompt_hash" (when an id is given) to the event.
    void trackPromptEvent(AnalyticsEvent event, const std::optional<std::string>& promptId = std::nullopt,
                          const std::optional<std::string>& method = std::nullopt);
    void trackError(AnalyticsEvent event, const std::string& message,
                    const std::optional<std::string>& context = std::nullopt);
    // One GET of the ingestion host's "/health" path; the outcome is only logged. A host
    // that is not https (plain http to a loopback address aside) is refused and logged.
    void testNetworkConnectivity();
    // Ends the session, hands every queued event to the client at once, then flushes it.
    void shutdown();

    // The common properties every event carries.
    AnalyticsProperties baseProperties() const;
    // The application and device part of the common properties, also the user's properties.
    AnalyticsProperties deviceProperties() const;
    // Stored under "anonymousUserId"; created and stored on first use.
    std::string anonymousUserId();
    std::optional<Date> sessionStartTime() const { return sessionStartTime_; }

private:
    struct QueuedEvent {
        std::string name;
        AnalyticsProperties properties;
        std::uint64_t sequence = 0;
        TimerHandle handOver;
    };

    explicit AnalyticsService(AnalyticsEnvironment environment);

    bool isBound() const;
    std::string queueKey(std::string_view eventName) const;
    void flushEvent(const std::string& key);

    const AnalyticsEnvironment environment_;
    std::optional<Date> sessionStartTime_;
    std::map<std::string, QueuedEvent> eventQueue_;
    std::uint64_t nextSequence_ = 0;
};

// The fixed 64-bit FNV-1a hash of a prompt identifier's uppercase text, as a signed
// integer: the same identifier gives the same value in every launch.
std::int64_t promptHash(std::string_view promptId);

}  // namespace quorvel
