#pragma once

#include "fakes/FakeClock.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/FakeMainLoop.h"
#include "fakes/FakeUuidSource.h"
#include "fakes/FixedSystemInfo.h"
#include "fakes/InMemoryLibraryFile.h"
#include "fakes/InMemoryPreferences.h"
#include "fakes/RecordingAnalyticsClient.h"
#include "foundation/AnalyticsService.h"
#include "foundation/LogService.h"

namespace quorvel {

// The usual fixture of a core test: virtual clock and loop, identifiers, an empty
// preferences store and library file, and the process-wide log and analytics service bound to them for
// the test's lifetime (analytics events go to `analyticsClient`).
struct TestEnvironment {
    FakeClock clock;
    FakeMainLoop loop{&clock};
    FakeUuidSource uuids;
    InMemoryPreferences preferences{loop};
    InMemoryLibraryFile libraryFile{loop};
    RecordingAnalyticsClient analyticsClient;
    FakeHttpClient http;
    FixedSystemInfo systemInfo;

    TestEnvironment() {
        LogService::configure(&loop, &clock, &uuids);
        AnalyticsService::configure(analyticsEnvironment());
    }
    ~TestEnvironment() {
        AnalyticsService::configure({});
        LogService::configure(nullptr, nullptr, nullptr);
    }
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // Entries of the shared log whose message contains `text`, after queued log calls ran.
    std::vector<LogEntry> logEntriesContaining(std::string_view text) {
        loop.runUntilIdle();
        std::vector<LogEntry> found;
        for (const LogEntry& entry : LogService::shared().logs()) {
            if (entry.message.find(text) != std::string::npos) found.push_back(entry);
        }
        return found;
    }

    // The ports of the analytics service, with a valid test ingestion host.
    AnalyticsEnvironment analyticsEnvironment() {
        return AnalyticsEnvironment{&loop,
                                    &clock,
                                    &uuids,
                                    &preferences,
                                    &analyticsClient,
                                    &http,
                                    &systemInfo,
                                    "https://ingest.quorvel.test",
                                    "test-project-key"};
    }

    // Events of that name handed to the analytics client, after moving virtual time on by
    // the one-second hand-over delay so that everything tracked so far is delivered.
    std::vector<RecordingAnalyticsClient::Captured> capturedAnalyticsEvents(std::string_view event) {
        loop.advance(AnalyticsService::handOverDelay);
        return analyticsClient.capturedNamed(event);
    }
};

}  // namespace quorvel
