/*
 * Checks that openOrShowLocation returns true without an alert when the workspace opens the URL.
 * When nothing opens it, the function returns false and shows a warning that gives the path for
 * the user to open.
 */
#include "shell/OpeningLocations.h"

#include <gtest/gtest.h>

#include "fakes/FakeAlerts.h"
#include "fakes/FakeWorkspace.h"

namespace quorvel {
namespace {

TEST(OpeningLocationsTest, WhatNothingCouldOpenIsShownForTheUserToOpen) {
    FakeWorkspace workspace;
    FakeAlerts alerts;
    EXPECT_TRUE(
        openOrShowLocation(workspace, alerts, "Could Not Open the Log", "file:///tmp/a%20b.txt", "/tmp/a b.txt"));
    EXPECT_TRUE(alerts.shown.empty());

    workspace.opensUrls = false;
    EXPECT_FALSE(
        openOrShowLocation(workspace, alerts, "Could Not Open the Log", "file:///tmp/a%20b.txt", "/tmp/a b.txt"));
    // Two entries, one per call, so the failing call still tried to open the URL before falling
    // back to the alert.
    EXPECT_EQ(workspace.openedUrls, std::vector<std::string>(2, "file:///tmp/a%20b.txt"));
    // The message is followed by a blank line and the path in its readable form, not the
    // percent-encoded URL, with a single OK button.
    const Alert shown{AlertStyle::warning,
                      "Could Not Open the Log",
                      "No program was found to open it. You can open it yourself:\n\n/tmp/a b.txt",
                      {"OK"}};
    EXPECT_EQ(alerts.shown, std::vector<Alert>{shown});
}

}  // namespace
}  // namespace quorvel
