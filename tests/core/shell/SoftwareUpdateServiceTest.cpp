/*
 * Checks that SoftwareUpdateService reports each update check only once the main loop runs, ends
 * unanswered checks after thirty seconds, refuses a second check while one runs, and opens release
 * pages. It also checks when the last check counts as done and how automatic daily checks are
 * scheduled and stored. The fixture stores automatic checks as off before it builds the service,
 * then runs the loop until idle so the constructor's queued work is done before a test starts.
 * Tests that replace `service` repeat that run. result() turns the optional result variant into
 * short text so each expectation compares strings.
 */
#include "shell/SoftwareUpdateService.h"

#include <gtest/gtest.h>

#include "fakes/FakeDateText.h"
#include "fakes/FakeUpdater.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// The one release used both as the update a check finds and as the item to install; describe
// reports it by its display version "1.5.0".
const UpdateItem kRelease{"1.5.0", "57", "https://quorvel.test/releases/1.5.0", "https://quorvel.test/notes/1.5.0"};

// The result as a short text: "available 1.5.0", "error: ...", "none available" or "-".
std::string describe(const std::optional<UpdateCheckResult>& result) {
    if (!result) return "-";
    if (const auto* available = std::get_if<UpdateAvailable>(&*result)) {
        return "available " + available->item.displayVersion;
    }
    if (const auto* error = std::get_if<UpdateCheckError>(&*result)) return "error: " + error->message;
    // Any alternative other than UpdateAvailable or UpdateCheckError ends here, which is how a
    // check that found nothing reads.
    return "none available";
}

class SoftwareUpdateServiceTest : public testing::Test {
protected:
    // Built afresh on each call from the fixture's members, so a service recreated inside a test
    // shares the first one's loop, clock, preferences and workspace.
    SoftwareUpdateService::Ports ports() {
        return {env.loop, env.clock, dateText, env.preferences, workspace, env.systemInfo};
    }
    std::string result() const { return describe(service->updateCheckResult.get()); }

    void SetUp() override {
        // Automatic checks are tested on their own.
        env.preferences.set(SoftwareUpdateService::automaticChecksKey, false);
        service = std::make_unique<SoftwareUpdateService>(&updater, ports());
        env.loop.runUntilIdle();
    }

    TestEnvironment env;
    FakeDateText dateText;
    FakeWorkspace workspace;
    FakeUpdater updater;
    // Held by pointer so a test can replace it to act as a new launch or to pass a null updater.
    std::unique_ptr<SoftwareUpdateService> service;
};

TEST_F(SoftwareUpdateServiceTest, AnswersFromAnotherThreadChangeTheStateOnTheMainLoop) {
    struct Case {
        const char* name;
        std::function<void(FakeUpdater&)> answer;
        std::string result;
    };
    const Case cases[] = {
        {"update found", [](FakeUpdater& u) { u.findUpdate(kRelease); }, "available 1.5.0"},
        {"no update: code 1001 is ignored", [](FakeUpdater& u) { u.findNothing(); }, "none available"},
        {"a cycle that ends with code 1001 alone is no error",
         [](FakeUpdater& u) {
             // A cycle that ends with only the no-update code, without a delegate call before it,
             // leaves the result empty ("-"), yet still stops the check and stamps the date.
             u.answer([](UpdaterDelegate& d) {
                 d.updaterDidFinishUpdateCycle(
                     UpdaterError{UpdaterError::kUpdaterDomain, UpdaterError::kNoUpdateFoundCode, "No update"});
             });
         },
         "-"},
        {"failed", [](FakeUpdater& u) { u.fail("The network connection was lost."); },
         "error: The network connection was lost."},
        {"an error after an update found keeps the update",
         [](FakeUpdater& u) {
             u.answer([](UpdaterDelegate& d) {
                 d.updaterDidFindValidUpdate(kRelease);
                 d.updaterDidFinishUpdateCycle(UpdaterError{"network", 2, "Download interrupted"});
             });
         },
         "available 1.5.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->checkForUpdates();
        EXPECT_TRUE(service->isCheckingForUpdates.get());
        // The same service runs every case, so this shows that starting a check clears the
        // previous case's result.
        EXPECT_EQ(result(), "-");

        c.answer(updater);
        EXPECT_TRUE(service->isCheckingForUpdates.get()) << "nothing changes off the main loop";
        // Only now do the delegate calls queued by the updater's answer take effect.
        env.loop.runUntilIdle();

        EXPECT_FALSE(service->isCheckingForUpdates.get());
        EXPECT_EQ(result(), c.result);
        EXPECT_EQ(service->lastCheckDate.get(), env.clock.now());
    }
    // Five checks ran, but only the plain failure logs: the network error that follows a found
    // update does not, and neither does the cycle ending with the no-update code.
    EXPECT_TRUE(env.logEntriesContaining("Update check failed").size() == 1) << "only the failed check logs";
}

TEST_F(SoftwareUpdateServiceTest, ASecondCheckWhileOneRunsOnlyWarns) {
    service->checkForUpdates();
    service->checkForUpdates();
    // The second call never reaches the updater.
    EXPECT_EQ(updater.checkCount, 1);
    EXPECT_EQ(env.logEntriesContaining("Update check already in progress").size(), 1u);
    EXPECT_TRUE(service->isCheckingForUpdates.get());
}

TEST_F(SoftwareUpdateServiceTest, ACheckWithoutAnAnswerEndsInAnErrorAfterThirtySeconds) {
    service->checkForUpdates();
    // At 29 s the check still runs; the timeout fires at exactly 30 s, one more second later.
    env.loop.advance(29s);
    EXPECT_TRUE(service->isCheckingForUpdates.get());

    env.loop.advance(1s);
    EXPECT_FALSE(service->isCheckingForUpdates.get());
    EXPECT_EQ(result(), "error: The update check did not finish within 30 seconds");

    // An answer in time cancels the timeout.
    service->checkForUpdates();
    updater.findNothing();
    // The answer is applied on the loop before the 30 s mark, so the timer from this check never
    // overwrites "none available".
    env.loop.advance(30s);
    EXPECT_EQ(result(), "none available");
}

TEST_F(SoftwareUpdateServiceTest, LastCheckedReadsNeverUntilAnAnswerThenTimeSinceIt) {
    EXPECT_EQ(service->lastCheckDescription(), "Never");
    service->checkForUpdates();
    env.loop.advance(10s);
    // The date is stamped by an answer, not by starting a check.
    EXPECT_EQ(service->lastCheckDescription(), "Never") << "a check without an answer yet";

    updater.findNothing();
    env.loop.runUntilIdle();
    env.loop.advance(5min);
    // Five minutes after the answer, FakeDateText renders the 300-second gap into the past as
    // "relative -300s".
    EXPECT_EQ(service->lastCheckDescription(), "relative -300s");
}

TEST_F(SoftwareUpdateServiceTest, InstallingOpensTheReleasePageAndSaysWhetherItOpened) {
    EXPECT_TRUE(service->installUpdate(kRelease));
    EXPECT_EQ(workspace.openedUrls, std::vector<std::string>{kRelease.releasePageUrl});
    workspace.opensUrls = false;
    EXPECT_FALSE(service->installUpdate(kRelease));
    // The second call still tried to open the page; only its return value reports the failure.
    EXPECT_EQ(workspace.openedUrls.size(), 2u);
    // These values come from the test environment's system info, not from the release item.
    EXPECT_EQ(service->currentVersion(), "1.4.0");
    EXPECT_EQ(service->buildNumber(), "42");
}

TEST_F(SoftwareUpdateServiceTest, WithoutAnUpdaterEveryCheckSaysTheServiceIsNotAvailable) {
    // With a null updater every check fails at once and nothing reaches the workspace.
    service = std::make_unique<SoftwareUpdateService>(nullptr, ports());
    service->checkForUpdates();
    EXPECT_FALSE(service->isCheckingForUpdates.get());
    EXPECT_EQ(result(), "error: Update service not available");
    EXPECT_FALSE(service->automaticallyChecksForUpdates());
    EXPECT_FALSE(service->installUpdate(kRelease));
    EXPECT_TRUE(workspace.openedUrls.empty());
}

TEST_F(SoftwareUpdateServiceTest, AutomaticChecksRunAtMostOnceADayAndTheirSwitchIsStored) {
    service->setAutomaticUpdatesEnabled(true);
    // Switching on starts a check at once because none ran yet today.
    EXPECT_EQ(updater.checkCount, 1) << "switching on checks when none ran today";
    EXPECT_EQ(env.preferences.boolean(SoftwareUpdateService::automaticChecksKey), true);

    env.loop.advance(23h);
    EXPECT_EQ(updater.checkCount, 1);
    // A new start (the next launch) on the same day does not check again.
    service = std::make_unique<SoftwareUpdateService>(&updater, ports());
    env.loop.runUntilIdle();
    EXPECT_EQ(updater.checkCount, 1);

    env.loop.advance(1h);
    // The next check falls exactly 24 h after the first one, and every 24 h after that.
    EXPECT_EQ(updater.checkCount, 2);
    env.loop.advance(24h);
    EXPECT_EQ(updater.checkCount, 3);

    service->setAutomaticUpdatesEnabled(false);
    // Once switched off, three days pass without a check.
    env.loop.advance(72h);
    EXPECT_EQ(updater.checkCount, 3);
    EXPECT_EQ(env.preferences.boolean(SoftwareUpdateService::automaticChecksKey), false);
    EXPECT_FALSE(service->automaticallyChecksForUpdates());
    EXPECT_EQ(env.logEntriesContaining("Automatic updates disabled").size(), 1u);
}

TEST_F(SoftwareUpdateServiceTest, AutomaticChecksAreOnUntilSwitchedOff) {
    // With the key absent, the service reads automatic checks as on.
    env.preferences.remove(SoftwareUpdateService::automaticChecksKey);
    service = std::make_unique<SoftwareUpdateService>(&updater, ports());
    EXPECT_TRUE(service->automaticallyChecksForUpdates());
    env.loop.runUntilIdle();
    // The first check is queued at construction and runs once the loop goes idle.
    EXPECT_EQ(updater.checkCount, 1);
}

}  // namespace
}  // namespace quorvel
