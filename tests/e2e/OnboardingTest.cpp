// The first launch end to end: the real program with an empty configuration shows the
// onboarding, xdotool walks it with clicks, the palette opens afterwards, the chosen quick
// slot pastes into another application, and the next launch goes straight to work.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <algorithm>
#include <csignal>
#include <iostream>

#include "E2eHarness.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowWidget.h"
#include "ui/onboarding/OnboardingWidgetTestbed.h"

namespace quorvel::e2e {
namespace {

constexpr const char* kOnboardingTitle = "^Welcome to Quorvel$";
constexpr const char* kChainOfThoughtTitle = "Chain of Thought";
constexpr const char* kChainOfThought =
    "Show your work step-by-step. Make each logical step explicit and verify conclusions as you go.";
constexpr auto kWithin = 10s;

// The first visible window whose name matches; 0 for none.
unsigned long visibleWindow(const char* name) {
    const CommandResult result = runCommand("xdotool", {"search", "--onlyvisible", "--name", name});
    if (result.exitCode != 0) return 0;
    return result.output.trimmed().split('\n').first().toULong();
}

// Where a control of the onboarding window lies on a step, in the window's coordinates:
// the same widgets laid out in this process, on the same display and fonts, never mapped.
QPoint controlCentre(int step, const char* name) {
    OnboardingWidgetTestbed bed;
    OnboardingWindowWidget window(bed.environment(), false);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.showFlow(bed.flowAt(step));
    window.show();
    const QWidget* control = window.findChild<QWidget*>(name);
    if (!control || !control->isVisible()) return {};
    return control->mapTo(&window, control->rect().center());
}

class OnboardingTest : public testing::Test {
protected:
    void TearDown() override {
        if (quorvel.isRunning()) {
            EXPECT_EQ(quorvel.stop(), 0) << "quorvel did not quit cleanly";
        }
        if (HasFailure()) std::cerr << "--- quorvel output:\n" << quorvel.output().toStdString() << "\n";
    }

    QJsonObject storedPreferences() const {
        QFile file(quorvel.configurationFolder() + "/preferences.json");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Byte data is stored as {"data": "<base64>"}.
    QByteArray storedBytes(const char* key) const {
        return QByteArray::fromBase64(storedPreferences()[key].toObject()["data"].toString().toLatin1());
    }
    // The library is kept as JSON in prompts.json beside the preferences.
    QJsonArray storedPrompts() const {
        QFile file(quorvel.configurationFolder() + "/prompts.json");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    bool slotOneHoldsChainOfThought() const {
        const QJsonArray prompts = storedPrompts();
        return std::any_of(prompts.begin(), prompts.end(), [](const QJsonValue& prompt) {
            return prompt["title"].toString() == kChainOfThoughtTitle && prompt["quickSlot"].toInt() == 1;
        });
    }

    // The program handles the clicks in the order they come, each to its end (a new page
    // is laid out as it is shown), so a click needs no wait for the one before.
    static void click(unsigned long window, QPoint point) {
        xdotool({"mousemove", "--window", QString::number(window), QString::number(point.x()),
                 QString::number(point.y()), "click", "1"});
    }

    // Starts the program on an empty configuration and waits for the onboarding window.
    unsigned long launchToOnboarding() {
        if (!quorvel.start() || !quorvel.waitUntilRunning()) return 0;
        unsigned long onboarding = 0;
        waitUntil([&] { return (onboarding = visibleWindow(kOnboardingTitle)) != 0; }, kWithin);
        return onboarding;
    }

    QuorvelProcess quorvel;
    TargetEditor editor;
};

// Keys only: Tab to a control, Space or Return on it; Return on a page moves on.
TEST_F(OnboardingTest, TheKeyboardAloneWalksTheOnboardingToAWorkingQuickSlot) {
    ASSERT_TRUE(editor.start());
    const unsigned long onboarding = launchToOnboarding();
    ASSERT_NE(onboarding, 0u);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == onboarding; }, kWithin));
    const QByteArray defaultShortcuts = storedBytes("keyboardShortcutsData");

    // Welcome: Skip, the three presets; Space takes "Ctrl+Alt+P", then the field and Continue.
    xdotool({"key", "Tab", "Tab", "Tab", "Tab", "space"});
    EXPECT_TRUE(waitUntil([&] { return storedBytes("keyboardShortcutsData") != defaultShortcuts; }, kWithin));
    xdotool({"key", "Tab", "Tab", "Return"});
    xdotool({"key", "Return"});  // the permission is granted on this X server
    // Quick slot: Skip, then the second recommended prompt.
    xdotool({"key", "Tab", "Tab", "Tab", "space"});
    ASSERT_TRUE(waitUntil([&] { return slotOneHoldsChainOfThought(); }, kWithin)) << "slot 1 holds the prompt";
    xdotool({"key", "Return", "Return"});  // to the ready page, and Get Started

    EXPECT_TRUE(waitUntil([&] { return storedPreferences()["hasCompletedOnboarding"].toBool(); }, kWithin));
    ASSERT_TRUE(waitUntil([] { return visibleWindow(kPaletteTitle) != 0; }, kWithin));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return visibleWindow(kPaletteTitle) == 0; }, kWithin));
    xdotool({"windowactivate", "--sync", QString::number(editor.windowId()), "key", "ctrl+shift+1"});
    EXPECT_TRUE(waitUntil([&] { return editor.text() == kChainOfThought; }, kWithin));
}

TEST_F(OnboardingTest, QuittingDuringTheOnboardingLeavesItForTheNextLaunch) {
    ASSERT_NE(launchToOnboarding(), 0u);
    quorvel.sendSignal(SIGTERM);
    EXPECT_EQ(quorvel.waitForExit(), 0);
    EXPECT_FALSE(storedPreferences()["hasCompletedOnboarding"].toBool());

    EXPECT_NE(launchToOnboarding(), 0u) << "the next launch opens the onboarding again";
}

TEST_F(OnboardingTest, ClosingTheWindowThroughTheWindowManagerSkipsTheOnboarding) {
    const unsigned long onboarding = launchToOnboarding();
    ASSERT_NE(onboarding, 0u);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == onboarding; }, kWithin));
    xdotool({"key", "alt+F4"});  // openbox's close
    EXPECT_TRUE(waitUntil([] { return visibleWindow(kOnboardingTitle) == 0; }, kWithin));
    EXPECT_TRUE(waitUntil([&] { return storedPreferences()["hasCompletedOnboarding"].toBool(); }, kWithin));
    EXPECT_TRUE(quorvel.isRunning());
}

// Nothing opens web pages on the test server: the alert saying so opens above the
// onboarding window, which stays above other windows.
TEST_F(OnboardingTest, TheAlertOfAContactPageNothingOpensIsAboveTheOnboarding) {
    const unsigned long onboarding = launchToOnboarding();
    ASSERT_NE(onboarding, 0u);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == onboarding; }, kWithin));
    xdotool({"key", "Return", "Return"});  // the welcome and permission pages
    click(onboarding, controlCentre(OnboardingFlow::quickSlot, "recommended-prompt-1"));
    ASSERT_TRUE(waitUntil([&] { return slotOneHoldsChainOfThought(); }, kWithin));
    xdotool({"key", "Return"});
    click(onboarding, controlCentre(OnboardingFlow::ready, "developer-contact-link"));

    const unsigned long alert = nextActiveWindowAfter(onboarding);
    ASSERT_NE(alert, 0u) << "the alert takes the keyboard";
    EXPECT_EQ(stackingOrder().back(), alert) << "the alert is on top";
    EXPECT_TRUE(isViewable(alert));
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == onboarding; }, kWithin));
}

// The background moves the window while the button is down, and not a moment longer, however
// quickly the press and the release follow each other (a touchpad's tap, xdotool's click).
TEST_F(OnboardingTest, TheWindowFollowsAQuickDragOfItsBackgroundUntilTheRelease) {
    const unsigned long onboarding = launchToOnboarding();
    ASSERT_NE(onboarding, 0u);
    // The middle of the card's header, between the progress dots and "Skip".
    const QPoint background =
        controlCentre(OnboardingFlow::welcome, "onboarding-card") - QPoint(0, OnboardingView::kHeight / 2 - 20);
    const auto position = [&] {
        return xdotool({"getwindowgeometry", QString::number(onboarding)}).split('\n').value(1);
    };
    const QByteArray start = position();

    click(onboarding, background);
    xdotool({"mousemove_relative", "60", "40", "mousemove_relative", "60", "40"});
    EXPECT_FALSE(waitUntil([&] { return position() != start; }, 1500ms)) << "moved after a click";

    xdotool({"mousemove", "--window", QString::number(onboarding), QString::number(background.x()),
             QString::number(background.y()), "mousedown", "1", "mousemove_relative", "50", "30", "mouseup", "1"});
    ASSERT_TRUE(waitUntil([&] { return position() != start; }, kWithin)) << "the drag moves the window";
    pumpEvents();
    const QByteArray dropped = position();
    xdotool({"mousemove_relative", "60", "40", "mousemove_relative", "60", "40"});
    EXPECT_FALSE(waitUntil([&] { return position() != dropped; }, 1500ms)) << "moved after the release";
}

TEST_F(OnboardingTest, AFirstLaunchWalksTheOnboardingAndTheNextLaunchGoesStraightToWork) {
    const QPoint preset = controlCentre(OnboardingFlow::welcome, "shortcut-preset-2");
    const QPoint recommended = controlCentre(OnboardingFlow::quickSlot, "recommended-prompt-1");
    QPoint primary[OnboardingFlow::kTotalSteps];
    for (int step = 0; step < OnboardingFlow::kTotalSteps; ++step) {
        primary[step] = controlCentre(step, "onboarding-primary-button");
        ASSERT_FALSE(primary[step].isNull());
    }
    ASSERT_FALSE(preset.isNull() || recommended.isNull());

    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(quorvel.start());  // no preferences: a first launch
    ASSERT_TRUE(quorvel.waitUntilRunning());
    unsigned long onboarding = 0;
    ASSERT_TRUE(waitUntil([&] { return (onboarding = visibleWindow(kOnboardingTitle)) != 0; }, kWithin));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == onboarding; }, kWithin)) << "the window has the focus";

    const QByteArray defaultShortcuts = storedBytes("keyboardShortcutsData");
    click(onboarding, preset);  // Ctrl+Alt+P opens the palette
    EXPECT_TRUE(waitUntil([&] { return storedBytes("keyboardShortcutsData") != defaultShortcuts; }, kWithin));
    click(onboarding, primary[OnboardingFlow::welcome]);
    click(onboarding, primary[OnboardingFlow::permissions]);  // granted on this X server
    click(onboarding, recommended);
    ASSERT_TRUE(waitUntil([&] { return slotOneHoldsChainOfThought(); }, kWithin)) << "slot 1 holds the prompt";
    click(onboarding, primary[OnboardingFlow::quickSlot]);
    click(onboarding, primary[OnboardingFlow::ready]);  // Get Started

    EXPECT_TRUE(waitUntil([] { return visibleWindow(kOnboardingTitle) == 0; }, kWithin));
    EXPECT_TRUE(waitUntil([&] { return storedPreferences()["hasCompletedOnboarding"].toBool(); }, kWithin));
    ASSERT_TRUE(waitUntil([] { return visibleWindow(kPaletteTitle) != 0; }, kWithin))
        << "the palette opens after Get Started";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return visibleWindow(kPaletteTitle) == 0; }, kWithin));
    // The chord comes at once after the focus left our window: one press pastes.
    xdotool({"windowactivate", "--sync", QString::number(editor.windowId()), "key", "ctrl+shift+1"});
    EXPECT_TRUE(waitUntil([&] { return !editor.text().isEmpty(); }, kWithin));
    pumpEvents();
    EXPECT_EQ(editor.text(), kChainOfThought);
    ASSERT_EQ(quorvel.stop(), 0);

    // Started again: the launch is counted and the shortcuts are installed in the same
    // step of the start-up, so the chosen palette shortcut works once the count is saved.
    ASSERT_TRUE(quorvel.start());
    ASSERT_TRUE(waitUntil([&] { return storedPreferences()["launchCount"].toInt() == 2; }, kWithin));
    ASSERT_TRUE(editor.focus());
    xdotool({"key", "ctrl+alt+p"});
    EXPECT_TRUE(waitUntil([] { return visibleWindow(kPaletteTitle) != 0; }, kWithin))
        << "the palette shortcut chosen on the welcome page";
    EXPECT_EQ(visibleWindow(kOnboardingTitle), 0u) << "no onboarding on the next launch";
}

}  // namespace
}  // namespace quorvel::e2e
