/*
 * Runs the General tab's "Check for Updates" end to end over real HTTP. A LocalHttpServer serves a
 * feed document and its signature. A FeedUpdater, fetching through QtHttpClient, is given the
 * feed's URL and the test key's public half. A SoftwareUpdateService hands its result to the tab,
 * which reaches the service only through the lambda in its environment. The answer comes back
 * through the Qt main loop, so the test polls until the result label appears and then follows
 * Install to the workspace.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "FeedUpdater.h"
#include "QtHttpClient.h"
#include "QtMainLoop.h"
#include "common/IcuDateText.h"
#include "common/SystemClock.h"
#include "desktop/LocalHttpServer.h"
#include "desktop/SignedFeed.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeKeyCapture.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/FixedSystemInfo.h"
#include "fakes/InMemoryPreferences.h"
#include "foundation/AppSettings.h"
#include "settings/GeneralSettingsTab.h"
#include "shell/ShortcutMatchingPause.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// "Check for Updates" in the General tab, through the feed updater, against a feed that a
// server of the test's own serves on 127.0.0.1, signed with a key made for the test.
TEST(GeneralSettingsTabFeedTest, CheckForUpdatesFindsTheSignedReleaseAndInstallOpensItsPage) {
    SigningKey key;
    LocalHttpServer server;
    server.bodies["/release.json"] = feedDocument("1.5.0");
    // The signature is made over the same document text served at /release.json. If the version in
    // one of these two lines is changed without the other, the served document no longer matches
    // its signature.
    server.bodies["/release.json.sig"] = key.sign(feedDocument("1.5.0"));

    QtMainLoop loop;
    SystemClock clock;
    IcuDateText dateText{"en_US", "UTC"};
    InMemoryPreferences preferences{loop};
    // This is set in preferences before the service is built, so the check the test follows is the
    // one started by the button click.
    preferences.set(SoftwareUpdateService::automaticChecksKey, false);
    FakeAppearance appearance;
    AppSettings settings{preferences, loop, appearance};
    FakeWorkspace workspace;
    FixedSystemInfo systemInfo;
    QtHttpClient http;
    // "1.4.0" is the running version. The feed offers 1.5.0, which is newer, so the label reports
    // that version as available.
    FeedUpdater updater{http, {server.address() + "/release.json", key.publicKey()}, "1.4.0"};
    SoftwareUpdateService service{&updater, {loop, clock, dateText, preferences, workspace, systemInfo}};
    FakeAlerts alerts;
    FakeKeyCapture capture;
    ShortcutMatchingPause pause;
    // Designated initializers fill the tab's environment from the locals above. All of them are
    // declared earlier, so the tab is destroyed before any of them.
    GeneralSettingsTab tab({.settings = &settings,
                            .loop = &loop,
                            .preferences = &preferences,
                            .alerts = &alerts,
                            .keyCapture = &capture,
                            .shortcutMatchingPause = &pause,
                            .softwareUpdateService = [&]() -> SoftwareUpdateService& { return service; }});
    tab.setAttribute(Qt::WA_DontShowOnScreen);
    tab.show();

    auto* result = tab.findChild<QLabel*>("update-result");
    tab.findChild<QAbstractButton*>("check-updates-button")->click();
    // waitUntil polls for up to ten seconds. The ASSERT stops the test if the label never appears,
    // so the text checks below never run against a hidden label.
    ASSERT_TRUE(waitUntil([&] { return result->isVisible(); }, 10s));
    EXPECT_EQ(result->text(), "Update available: 1.5.0");
    // After the answer arrives, the button is enabled again for another check.
    EXPECT_TRUE(tab.findChild<QAbstractButton*>("check-updates-button")->isEnabled());

    tab.findChild<QAbstractButton*>("install-update-button")->click();
    // Install opens a page through the workspace. FakeWorkspace records each URL it is asked to
    // open, and exactly one is expected.
    EXPECT_EQ(workspace.openedUrls, std::vector<std::string>{"https://quorvel.test/1"});
}

}  // namespace
}  // namespace quorvel
