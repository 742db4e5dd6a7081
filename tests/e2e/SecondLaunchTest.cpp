// A second `quorvel` with the same configuration: the running program opens its settings
// window, the second one says so in one line and ends; the first goes on pasting.
#include <gtest/gtest.h>

#include "E2eHarness.h"

namespace quorvel::e2e {
namespace {

class SecondLaunchTest : public QuorvelWithEditorTest {
protected:
    SecondLaunchTest()
        : QuorvelWithEditorTest(
              quickSlotOneLibrary("0B4E7C52-3A67-4D2B-9C1E-5F2A8D9E6B10", "Slot one", "pasted once")) {}
};

TEST_F(SecondLaunchTest, TheRunningProgramOpensItsSettingsWithTheFocusAndKeepsPastingOncePerQuickSlot) {
    ASSERT_TRUE(quorvel.waitUntilRunning());
    QuorvelProcess second;
    second.shareConfigurationWith(quorvel);
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_EQ(second.output(), "quorvel: Quorvel is already running with the configuration in " +
                                   quorvel.configurationFolder().toUtf8() + "; its settings window is open now\n");

    ASSERT_TRUE(waitUntil([] { return settingsWindow() != 0; }, 10s));
    EXPECT_TRUE(waitUntil([] { return activeWindow() == settingsWindow(); }, 10s));

    // Closed (as the user does, through the window manager) and asked for again, the same
    // window comes back with the focus.
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(waitUntil([] { return settingsWindow() == 0; }, 10s));
    ASSERT_TRUE(editor.focus());
    QuorvelProcess third;
    third.shareConfigurationWith(quorvel);
    ASSERT_TRUE(third.start());
    EXPECT_EQ(third.waitForExit(), 0);
    EXPECT_TRUE(waitUntil([] { return settingsWindow() != 0 && activeWindow() == settingsWindow(); }, 10s));

    // The chord comes at once after the focus left our window: one press pastes.
    xdotool({"windowactivate", "--sync", QString::number(editor.windowId()), "key", "ctrl+shift+1"});
    EXPECT_TRUE(waitUntil([&] { return !editor.text().isEmpty(); }, 10s));
    pumpEvents();
    EXPECT_EQ(editor.text(), "pasted once");
}

}  // namespace
}  // namespace quorvel::e2e
