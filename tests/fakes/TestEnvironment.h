#pragma once

#include "fakes/FakeClock.h"
#include "fakes/FakeMainLoop.h"
#include "fakes/FakeUuidSource.h"
#include "fakes/InMemoryPreferences.h"
#include "foundation/LogService.h"

namespace quorvel {

// The usual fixture of a core test: virtual clock and loop, identifiers, an empty
// preferences store, and the process-wide log bound to them for the test's lifetime.
struct TestEnvironment {
    FakeClock clock;
    FakeMainLoop loop{&clock};
    FakeUuidSource uuids;
    InMemoryPreferences preferences{loop};

    TestEnvironment() { LogService::configure(&loop, &clock, &uuids); }
    ~TestEnvironment() { LogService::configure(nullptr, nullptr, nullptr); }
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
};

}  // namespace quorvel
