// Windows shown on a real X server, under a window manager, while the appearance changes:
// what the X server then holds of each is what it holds of the same window opened in the
// new appearance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

#include "QtAppearance.h"
#include "core/library/LibraryTestSupport.h"
#include "editor/PromptEditorView.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowWidget.h"
#include "support/QtPolling.h"
#include "ui/onboarding/OnboardingWidgetTestbed.h"

namespace quorvel {
namespace {

using Style = Appearance::Style;
using namespace std::chrono_literals;

class AppearanceChangeX11Test : public testing::Test {
protected:
    ~AppearanceChangeX11Test() override { appearance.setStyle(Style::system); }

    static QImage onScreen(QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage(); }

    // Shown, and given the keyboard by the window manager.
    static void show(QWidget& window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // `make`'s window opened in the appearance in use, as it stands once drawn (the text
    // cursor may blink meanwhile).
    static QImage openedIn(const std::function<std::unique_ptr<QWidget>()>& make) {
        const std::unique_ptr<QWidget> window = make();
        show(*window);
        QImage settled = onScreen(*window);
        waitUntil(
            [&] {
                const QImage now = onScreen(*window);
                return std::exchange(settled, now) == now;
            },
            2s);
        return settled;
    }

    // Whether `make`'s window, shown in `from`, comes to look as one opened in `to` once the
    // appearance switches to `to`: at once, or as soon as its text cursor blinks as the
    // other's did.
    bool followsSwitch(Style from, Style to, const std::function<std::unique_ptr<QWidget>()>& make) {
        appearance.setStyle(to);
        const QImage opened = openedIn(make);
        appearance.setStyle(from);
        const std::unique_ptr<QWidget> window = make();
        show(*window);
        appearance.setStyle(to);
        return waitUntil([&] { return onScreen(*window) == opened; }, 3s);
    }

    QtAppearance appearance;
};

TEST_F(AppearanceChangeX11Test, AnOpenPromptEditorFollowsFromDarkToLightAndToTheDesktops) {
    TestEnvironment env;
    const Prompt prompt = makePrompt(env, "Code review", "Review this code.\n\n{{clipboard}}");
    const auto make = [&] {
        return std::make_unique<PromptEditorView>(
            prompt, std::vector<std::string>{}, FontSize::extraLarge, env.uuids,
            [](const Prompt&) { return std::nullopt; }, [] {});
    };
    EXPECT_TRUE(followsSwitch(Style::dark, Style::light, make));
    EXPECT_TRUE(followsSwitch(Style::dark, Style::system, make));
}

TEST_F(AppearanceChangeX11Test, AnOpenOnboardingFollowsFromLightToDarkOnItsPages) {
    OnboardingWidgetTestbed bed;
    bed.settings.enableAnimations.set(false);
    for (const int step : {OnboardingFlow::welcome, OnboardingFlow::quickSlot}) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(followsSwitch(Style::light, Style::dark, [&] {
            auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), false);
            window->showFlow(bed.flowAt(step));
            return window;
        }));
    }
}

}  // namespace
}  // namespace quorvel
