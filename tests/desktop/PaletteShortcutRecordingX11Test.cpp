#include <QApplication>
#include <gtest/gtest.h>

#include <QTest>

#include "QtMainLoop.h"
#include "X11KeyCapture.h"
#include "X11KeyMonitors.h"
#include "X11SynthesizedKeys.h"
#include "common/IcuDateText.h"
#include "common/SystemClock.h"
#include "e2e/E2eHarness.h"
#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/FixedSystemInfo.h"
#include "fakes/InMemoryPreferences.h"
#include "foundation/AppSettings.h"
#include "settings/SettingsView.h"
#include "settings/ShortcutFieldView.h"
#include "shell/KeyboardController.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/KeystrokeSynthesisFlag.h"
#include "shell/SoftwareUpdateService.h"

namespace quorvel {
namespace {

using e2e::keyboardIsFree;
using e2e::TargetEditor;
using e2e::xdotool;
using namespace std::chrono_literals;

// Counts the palette openings the key monitors ask for.
struct PaletteOpenings final : KeyboardControllerDelegate {
    void keyboardShowPalette() override { ++count; }
    bool keyboardIsPaletteVisible() override { return false; }
    void keyboardHidePalette() override {}
    void keyboardNavigateUp() override {}
    void keyboardNavigateDown() override {}
    void keyboardNewPrompt() override {}
    void keyboardQuickSlot(int) override {}

    int count = 0;
};

// The settings window's General tab over the real keyboard grab, and the program's
// shortcut matching on the real X11 key monitors, as the program wires them.
TEST(PaletteShortcutRecordingX11Test, ARecordedPaletteShortcutWorksAtOnceInOtherApplicationsAndTheOldOneNoLonger) {
    TargetEditor editor;
    ASSERT_TRUE(editor.start());
    QtMainLoop loop;
    SystemClock clock;
    InMemoryPreferences preferences{loop};
    preferences.set(SoftwareUpdateService::automaticChecksKey, false);
    FakeAppearance appearance;
    AppSettings settings{preferences, loop, appearance};
    X11SynthesizedKeys synthesized;
    X11KeyMonitors monitors{synthesized, loop};
    FakeWorkspace workspace;
    FakeAccessibilityTrust trust;
    KeystrokeSynthesisFlag synthesisFlag{loop};
    PaletteOpenings openings;
    KeyboardController keyboard{&openings, settings, {monitors, workspace, trust, loop, clock, synthesisFlag}};
    keyboard.setupGlobalHotkey();

    IcuDateText dateText{"en_US", "UTC"};
    FixedSystemInfo systemInfo;
    SoftwareUpdateService updates{nullptr, {loop, clock, dateText, preferences, workspace, systemInfo}};
    FakeAlerts alerts;
    X11KeyCapture capture;
    SettingsView view({.settings = &settings,
                       .loop = &loop,
                       .preferences = &preferences,
                       .alerts = &alerts,
                       .keyCapture = &capture,
                       .shortcutMatchingPause = &keyboard.matchingPause(),
                       .softwareUpdateService = [&]() -> SoftwareUpdateService& { return updates; }});
    view.setWindowTitle("Quorvel Settings");
    view.show();
    // The window manager activates a new window once it is mapped: the editor takes the
    // focus only after that, or the activation would take it back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    ASSERT_TRUE(editor.focus());
    // Keys typed while our own window is active are not global shortcuts.
    ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() == nullptr; }, 5s));
    xdotool({"key", "ctrl+shift+period"});
    ASSERT_TRUE(waitUntil([&] { return openings.count == 1; }, 5s)) << "the default shortcut opens the palette";

    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* field = view.findChild<ShortcutFieldView*>("palette-shortcut-field");
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_FALSE(keyboardIsFree()) << field->toolTip().toStdString();
    // The default chord pressed while recording is recorded, not matched; then the new one.
    xdotool({"key", "ctrl+shift+period"});
    ASSERT_TRUE(waitUntil(keyboardIsFree, 5s));
    QTest::mouseClick(field, Qt::LeftButton);
    xdotool({"key", "ctrl+alt+p"});
    ASSERT_TRUE(waitUntil(keyboardIsFree, 5s));
    EXPECT_EQ(field->displayedText(), "Ctrl+Alt+P");
    EXPECT_EQ(openings.count, 1) << "a chord being recorded opened the palette";

    ASSERT_TRUE(editor.focus());
    xdotool({"type", "abc"});
    EXPECT_TRUE(waitUntil([&] { return editor.text() == "abc"; }, 5s)) << "the editor gets its keys again";
    // The old chord, then a key whose arrival in the editor shows that the chord was seen.
    xdotool({"key", "ctrl+shift+period"});
    xdotool({"type", "d"});
    ASSERT_TRUE(waitUntil([&] { return editor.text() == "abcd"; }, 5s));
    pumpEvents();
    EXPECT_EQ(openings.count, 1) << "the old shortcut still opens the palette";
    xdotool({"key", "ctrl+alt+p"});
    EXPECT_TRUE(waitUntil([&] { return openings.count == 2; }, 5s)) << "the new shortcut does not open the palette";
}

}  // namespace
}  // namespace quorvel
