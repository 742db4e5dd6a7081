/*
 * Covers the process-wide analytics service against a recording client, a main loop and clock that
 * the test advances, and the HTTP and preferences of the test environment. Tracking queues an
 * event with the common app and device properties plus the caller's, and hands it to the client on
 * the main loop one second later. Sessions add durations in whole seconds, shutdown delivers what
 * is pending before flushing, and rebinding or an unbound service drops calls. Initialization
 * configures the client, identifies it with a stored anonymous id and starts a connectivity check
 * whose outcome is only logged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

#include "fakes/TestEnvironment.h"
#include "foundation/AnalyticsService.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Captured = RecordingAnalyticsClient::Captured;

// std::get throws if the property holds another type and at() throws if the key is missing, so
// either makes the test fail instead of comparing a default.
std::string text(const AnalyticsProperties& properties, const std::string& name) {
    return std::get<std::string>(properties.at(name));
}
std::int64_t integer(const AnalyticsProperties& properties, const std::string& name) {
    return std::get<std::int64_t>(properties.at(name));
}

class AnalyticsServiceTest : public testing::Test {
protected:
    // Every test reaches the same shared instance; configure replaces what that instance is bound
    // to.
    AnalyticsService& analytics() { return AnalyticsService::shared(); }
    // Rebinds the shared service with a different ingestion host.
    void configureHost(std::string host) {
        // Starts from the test environment's bindings, so only the host differs.
        AnalyticsEnvironment environment = env.analyticsEnvironment();
        environment.host = std::move(host);
        AnalyticsService::configure(environment);
    }

    TestEnvironment env;
};

TEST(AnalyticsEventTest, FiftyFourDistinctSnakeCaseNamesInCaseOrder) {
    // The numeric values are checked as well as the names, so reordering the enum breaks this
    // test; the set below rules out two events sharing a name.
    EXPECT_EQ(kAnalyticsEventCount, 54u);
    EXPECT_EQ(rawValue(AnalyticsEvent::appLaunched), "app_launched");
    EXPECT_EQ(rawValue(AnalyticsEvent::onboardingStepCompleted), "onboarding_step_completed");
    EXPECT_EQ(rawValue(AnalyticsEvent::promptsResetToDefault), "prompts_reset_to_default");
    EXPECT_EQ(rawValue(AnalyticsEvent::promptInsertedDirect), "prompt_inserted_direct");
    EXPECT_EQ(rawValue(AnalyticsEvent::promptMovedToCategory), "prompt_moved_to_category");
    EXPECT_EQ(rawValue(AnalyticsEvent::keyboardShortcutFailed), "keyboard_shortcut_failed");
    EXPECT_EQ(rawValue(AnalyticsEvent::performanceWarning), "performance_warning");
    EXPECT_EQ(static_cast<int>(AnalyticsEvent::promptInserted), 20);
    EXPECT_EQ(static_cast<int>(AnalyticsEvent::performanceWarning), 53);
    const std::set<std::string_view> unique(kAnalyticsEventNames.begin(), kAnalyticsEventNames.end());
    EXPECT_EQ(unique.size(), kAnalyticsEventCount);
    // Only lowercase letters and underscores pass, so digits and capitals fail too.
    for (const std::string_view name : kAnalyticsEventNames) {
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
            << name;
    }
}

TEST_F(AnalyticsServiceTest, EveryEventCarriesTheCommonProperties) {
    analytics().track(AnalyticsEvent::appLaunched);
    const auto events = env.capturedAnalyticsEvents("app_launched");
    ASSERT_EQ(events.size(), 1u);
    const AnalyticsProperties& properties = events[0].properties;
    // These come from the test environment's system info and locale.
    EXPECT_EQ(text(properties, "app_version"), "1.4.0");
    EXPECT_EQ(text(properties, "build_number"), "42");
    EXPECT_EQ(text(properties, "os_version"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(text(properties, "app_locale"), "en_US");
    // Screen sizes are truncated, not rounded.
    EXPECT_EQ(integer(properties, "screen_width"), 1920);
    EXPECT_EQ(integer(properties, "screen_height"), 1080);
    EXPECT_EQ(text(properties, "timestamp"), "2026-01-01T00:00:00Z");
    // Always false on the event, even when the caller passes true (see the next test).
    EXPECT_EQ(properties.at("$process_person_profile"), AnalyticsValue(false));
    EXPECT_FALSE(properties.contains("session_duration_so_far"));
    // Eight in all: six about the app and the system, the timestamp, and the person profile flag;
    // session_duration_so_far joins them only while a session runs.
    EXPECT_EQ(properties.size(), 8u);
    // The count in the log line is the number of properties sent.
    EXPECT_EQ(env.logEntriesContaining("Sending analytics event: app_launched with 8 properties").size(), 1u);
}

TEST_F(AnalyticsServiceTest, PropertiesTheSystemDoesNotReportAreLeftOut) {
    // Without version, build and screen reports, those four keys are left out instead of being
    // sent empty.
    env.systemInfo.version.reset();
    env.systemInfo.build.reset();
    env.systemInfo.screen.reset();
    analytics().track(AnalyticsEvent::paletteOpened);
    const auto events = env.capturedAnalyticsEvents("palette_opened");
    ASSERT_EQ(events.size(), 1u);
    for (const char* absent : {"app_version", "build_number", "screen_width", "screen_height"}) {
        EXPECT_FALSE(events[0].properties.contains(absent)) << absent;
    }
    // Two device properties remain of the six reported when nothing is missing (see the initialize
    // test).
    EXPECT_EQ(analytics().deviceProperties().size(), 2u);
}

TEST_F(AnalyticsServiceTest, CallerPropertiesWinExceptThePersonProfileFlag) {
    // Caller values replace common ones, even with another type, as os_version turning into an
    // integer shows.
    analytics().track(AnalyticsEvent::settingChanged, {{"timestamp", std::string("caller's")},
                                                       {"os_version", std::int64_t{7}},
                                                       {"setting", std::string("debugMode")},
                                                       {"$process_person_profile", true}});
    const auto events = env.capturedAnalyticsEvents("setting_changed");
    ASSERT_EQ(events.size(), 1u);
    const AnalyticsProperties& properties = events[0].properties;
    EXPECT_EQ(text(properties, "timestamp"), "caller's");
    EXPECT_EQ(integer(properties, "os_version"), 7);
    EXPECT_EQ(text(properties, "setting"), "debugMode");
    EXPECT_EQ(text(properties, "app_locale"), "en_US");
    // The caller's true for the person profile flag is overridden; the flag stays false.
    EXPECT_EQ(properties.at("$process_person_profile"), AnalyticsValue(false));
}

TEST_F(AnalyticsServiceTest, HandOverHappensOnTheMainLoopExactlyOneSecondLater) {
    analytics().track(AnalyticsEvent::quickSlotUsed);
    // Queuing is logged at once, before any hand-over.
    EXPECT_EQ(env.logEntriesContaining("Analytics event queued: quick_slot_used").size(), 1u);
    // 999 ms is not enough; the hand-over fires at exactly 1000 ms.
    env.loop.advance(999ms);
    EXPECT_TRUE(env.analyticsClient.captured.empty());
    env.loop.advance(1ms);
    ASSERT_EQ(env.analyticsClient.captured.size(), 1u);
    EXPECT_EQ(env.analyticsClient.captured[0].event, "quick_slot_used");
    // The timestamp is the moment of tracking, not of the hand-over.
    EXPECT_EQ(text(env.analyticsClient.captured[0].properties, "timestamp"), "2026-01-01T00:00:00Z");
    EXPECT_EQ(env.logEntriesContaining("Analytics event sent: quick_slot_used").size(), 1u);
}

TEST_F(AnalyticsServiceTest, SameNamedEventsInTheSameInstantAreAllDelivered) {
    for (const char* prompt : {"first", "second", "third"}) {
        // Three events with the same name at the same clock instant must not collapse into one.
        analytics().track(AnalyticsEvent::promptInserted, {{"which", std::string(prompt)}});
    }
    const auto events = env.capturedAnalyticsEvents("prompt_inserted");
    ASSERT_EQ(events.size(), 3u);
    // Delivered in tracking order.
    EXPECT_EQ(text(events[0].properties, "which"), "first");
    EXPECT_EQ(text(events[1].properties, "which"), "second");
    EXPECT_EQ(text(events[2].properties, "which"), "third");
}

TEST_F(AnalyticsServiceTest, SessionDurationIsCountedInWholeSeconds) {
    analytics().track(AnalyticsEvent::appLaunched);
    analytics().startSession();
    ASSERT_TRUE(analytics().sessionStartTime().has_value());
    // 90.7 s pass on the clock between the session start and the next event.
    env.clock.advance(90.7);
    analytics().track(AnalyticsEvent::paletteOpened);
    analytics().endSession();
    EXPECT_FALSE(analytics().sessionStartTime().has_value());
    env.loop.advance(1s);

    const auto& captured = env.analyticsClient.captured;
    ASSERT_EQ(captured.size(), 4u);
    // app_launched was tracked before the session started, so it carries no duration.
    EXPECT_FALSE(captured[0].properties.contains("session_duration_so_far"));
    EXPECT_EQ(captured[1].event, "session_started");
    // 0, since the session starts at that instant.
    EXPECT_EQ(integer(captured[1].properties, "session_duration_so_far"), 0);
    // 90.7 s is truncated to 90, not rounded to 91.
    EXPECT_EQ(integer(captured[2].properties, "session_duration_so_far"), 90);
    EXPECT_EQ(captured[3].event, "session_ended");
    EXPECT_EQ(integer(captured[3].properties, "session_duration_seconds"), 90);
    // session_ended carries both the total and the so-far value, equal here.
    EXPECT_EQ(integer(captured[3].properties, "session_duration_so_far"), 90);
    EXPECT_EQ(env.logEntriesContaining("Analytics session started").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Analytics session ended - duration: 90s").size(), 1u);

    // Ending again without a running session does nothing.
    analytics().endSession();
    env.loop.advance(1s);
    EXPECT_EQ(env.analyticsClient.capturedNamed("session_ended").size(), 1u);
}

TEST_F(AnalyticsServiceTest, ShutdownDeliversTerminationAndSessionEndBeforeTheFlush) {
    analytics().startSession();
    env.loop.advance(1s);
    // The loop's 1 s delivered session_started, and the expected duration of 12 counts that second
    // together with the clock's 11 s.
    env.clock.advance(11);
    analytics().track(AnalyticsEvent::appTerminated);
    // shutdown hands over the still-queued app_terminated at once, then ends the session and
    // flushes, without waiting for the loop.
    analytics().shutdown();

    const std::vector<std::string> expected{"capture session_started", "capture app_terminated",
                                            "capture session_ended", "flush"};
    EXPECT_EQ(env.analyticsClient.calls, expected);
    EXPECT_EQ(integer(env.analyticsClient.captured.back().properties, "session_duration_seconds"), 12);
    EXPECT_EQ(env.logEntriesContaining("Analytics service shutdown").size(), 1u);

    // The delayed hand-overs of the delivered events find nothing left to send.
    env.loop.advance(5s);
    EXPECT_EQ(env.analyticsClient.calls, expected);
}

TEST_F(AnalyticsServiceTest, ShutdownWithoutASessionStillFlushes) {
    // Without a session there is no session_ended; shutdown only flushes.
    analytics().shutdown();
    EXPECT_EQ(env.analyticsClient.calls, std::vector<std::string>{"flush"});
}

TEST_F(AnalyticsServiceTest, RebindingDropsPendingHandOvers) {
    analytics().track(AnalyticsEvent::appLaunched);
    // Reconfiguring while app_launched waits for its hand-over cancels it; nothing reaches the
    // client even after 2 s.
    AnalyticsService::configure(env.analyticsEnvironment());
    env.loop.advance(2s);
    EXPECT_TRUE(env.analyticsClient.captured.empty());
}

TEST_F(AnalyticsServiceTest, UnboundServiceDropsEveryCall) {
    // An empty environment leaves the service unbound: initialize, sessions, tracking and shutdown
    // then reach neither the client nor the preferences.
    AnalyticsService::configure({});
    analytics().initialize();
    analytics().startSession();
    analytics().track(AnalyticsEvent::appLaunched);
    analytics().shutdown();
    env.loop.advance(2s);
    EXPECT_TRUE(env.analyticsClient.calls.empty());
    EXPECT_FALSE(env.preferences.contains("anonymousUserId"));
}

TEST_F(AnalyticsServiceTest, PromptEventsCarryAFixedHashAndTheMethod) {
    analytics().trackPromptEvent(AnalyticsEvent::promptInserted, "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "palette");
    // The same identifier in upper case gives the same hash as in lower case; method is added only
    // when one is passed.
    analytics().trackPromptEvent(AnalyticsEvent::promptDeleted, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // No identifier means no prompt_hash property at all.
    analytics().trackPromptEvent(AnalyticsEvent::promptsClearedAll);
    env.loop.advance(1s);

    const auto& captured = env.analyticsClient.captured;
    ASSERT_EQ(captured.size(), 3u);
    // 64-bit FNV-1a of the uppercase identifier: the same value in every launch.
    EXPECT_EQ(integer(captured[0].properties, "prompt_hash"), 7997773925852381533);
    EXPECT_EQ(text(captured[0].properties, "method"), "palette");
    EXPECT_EQ(integer(captured[1].properties, "prompt_hash"), 7997773925852381533);
    EXPECT_FALSE(captured[1].properties.contains("method"));
    EXPECT_FALSE(captured[2].properties.contains("prompt_hash"));
    EXPECT_FALSE(captured[2].properties.contains("method"));
    // An empty identifier hashes to the FNV-1a starting value, since no byte is folded in.
    EXPECT_EQ(promptHash(""), static_cast<std::int64_t>(0xcbf29ce484222325ULL));
}

TEST_F(AnalyticsServiceTest, ErrorEventsCarryTheMessageAndOptionalContext) {
    // The third argument becomes the context property; without it the property is left out.
    analytics().trackError(AnalyticsEvent::keyboardShortcutFailed, "Max retries reached for monitor registration",
                           "retries_exhausted");
    analytics().trackError(AnalyticsEvent::keyboardShortcutFailed, "Monitor lost");
    const auto events = env.capturedAnalyticsEvents("keyboard_shortcut_failed");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(text(events[0].properties, "error_message"), "Max retries reached for monitor registration");
    EXPECT_EQ(text(events[0].properties, "context"), "retries_exhausted");
    EXPECT_EQ(text(events[1].properties, "error_message"), "Monitor lost");
    EXPECT_FALSE(events[1].properties.contains("context"));
}

TEST_F(AnalyticsServiceTest, InitializeSetsUpIdentifiesAndChecksConnectivity) {
    analytics().initialize();
    const auto& client = env.analyticsClient;
    ASSERT_TRUE(client.configuration.has_value());
    // Project key and host come from the environment; lifecycle capture is off and debug is on.
    EXPECT_EQ(client.configuration->projectKey, "test-project-key");
    EXPECT_EQ(client.configuration->host, "https://ingest.quorvel.test");
    EXPECT_FALSE(client.configuration->captureApplicationLifecycleEvents);
    EXPECT_TRUE(client.configuration->debug);
    ASSERT_EQ(client.calls.size(), 2u);
    // setup comes first of the two client calls.
    EXPECT_EQ(client.calls[0], "setup");
    // The user properties are the device properties, six when the system reports everything.
    EXPECT_EQ(client.userProperties, analytics().deviceProperties());
    EXPECT_EQ(client.userProperties.size(), 6u);
    EXPECT_EQ(env.logEntriesContaining("Analytics client initialized").size(), 1u);
    // The connectivity check requests the host with /health appended.
    EXPECT_EQ(env.http.requestedUrls(), std::vector<std::string>{"https://ingest.quorvel.test/health"});
}

TEST_F(AnalyticsServiceTest, AnonymousUserIdIsCreatedOnceAndReusedByLaterInstances) {
    analytics().initialize();
    const std::string first = *env.analyticsClient.distinctId;
    EXPECT_EQ(env.preferences.string("anonymousUserId"), first);
    // 36 characters, the length of a UUID in its hyphenated text form.
    EXPECT_EQ(first.size(), 36u);

    // A later launch: a new service instance on the same preferences.
    AnalyticsService::configure(env.analyticsEnvironment());
    analytics().initialize();
    EXPECT_EQ(*env.analyticsClient.distinctId, first);
    EXPECT_EQ(analytics().anonymousUserId(), first);
}

TEST_F(AnalyticsServiceTest, StoredAnonymousUserIdIsUsedAsItIs) {
    env.preferences.set("anonymousUserId", std::string("5B0C1D2E-0000-4000-8000-00000000ABCD"));
    analytics().initialize();
    // Taken as stored, upper case included.
    EXPECT_EQ(env.analyticsClient.distinctId, "5B0C1D2E-0000-4000-8000-00000000ABCD");
}

TEST_F(AnalyticsServiceTest, ConnectivityOutcomesAreOnlyLogged) {
    struct Case {
        HttpResult result;
        LogLevel level;
        std::string message;
    };
    HttpResult transportError;
    transportError.transportError = "Could not connect to the server.";
    HttpResult unavailable;
    unavailable.statusCode = 503;
    HttpResult ok;
    ok.statusCode = 200;
    // A transport error logs as an error, any HTTP status as info with its code (503 included),
    // and a result with neither as a plain completion.
    const std::vector<Case> cases{
        {transportError, LogLevel::error, "Analytics connectivity test failed: Could not connect to the server."},
        {unavailable, LogLevel::info, "Analytics connectivity test answered with HTTP 503"},
        {ok, LogLevel::info, "Analytics connectivity test answered with HTTP 200"},
        {HttpResult{}, LogLevel::info, "Analytics connectivity test completed"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each check starts the i-th request of the test's HTTP client, which the worker then
        // completes with the case's result.
        analytics().testNetworkConnectivity();
        // The completion arrives on a worker thread; the outcome is logged on the main loop.
        std::thread worker([&] { env.http.complete(i, cases[i].result); });
        worker.join();
        const auto entries = env.logEntriesContaining(cases[i].message);
        ASSERT_EQ(entries.size(), 1u) << cases[i].message;
        EXPECT_EQ(entries[0].level, cases[i].level);
        // The outcome is logged under the App category, not under analytics.
        EXPECT_EQ(entries[0].category, "App");
    }
    // The check never touches the analytics client.
    EXPECT_TRUE(env.analyticsClient.calls.empty());
}

TEST_F(AnalyticsServiceTest, InvalidConnectivityAddressIsLoggedAndNotRequested) {
    // Empty, scheme-only, schemeless and space-containing hosts all fail to form an address, so no
    // request is made.
    for (const char* host : {"", "https://", "ingest.quorvel.test", "https://ingest quorvel.test"}) {
        configureHost(host);
        analytics().testNetworkConnectivity();
    }
    EXPECT_TRUE(env.http.requestedUrls().empty());
    const auto entries = env.logEntriesContaining("Analytics connectivity test skipped: invalid address");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].level, LogLevel::error);
    // With an empty host, the logged address is just the appended path.
    EXPECT_EQ(entries[0].message, "Analytics connectivity test skipped: invalid address \"/health\"");

    // A plain http loopback address with a port is accepted and requested, and its trailing slash
    // is not doubled before health.
    configureHost("http://127.0.0.1:8080/");
    analytics().testNetworkConnectivity();
    EXPECT_EQ(env.http.requestedUrls(), std::vector<std::string>{"http://127.0.0.1:8080/health"});
}

TEST_F(AnalyticsServiceTest, ConnectivityIsCheckedOverHttpsOnly) {
    // Unlike the loopback address above, a plain http address for this host is refused and logged
    // as an error.
    configureHost("http://ingest.quorvel.test");
    analytics().testNetworkConnectivity();
    EXPECT_TRUE(env.http.requestedUrls().empty());
    const auto refused = env.logEntriesContaining("Analytics connectivity test skipped: ");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].level, LogLevel::error);
    EXPECT_EQ(refused[0].message,
              "Analytics connectivity test skipped: \"http://ingest.quorvel.test/health\" is not an https address");
}

}  // namespace
}  // namespace quorvel
