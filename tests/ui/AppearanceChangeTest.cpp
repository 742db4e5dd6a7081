// Windows left open while the appearance changes: each one looks as it would had it been
// opened in the new appearance, pixel for pixel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../core/library/LibraryTestSupport.h"
#include "QtAppearance.h"
#include "Screenshot.h"
#include "editor/PromptEditorView.h"
#include "foundation/LogService.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWidgetTestbed.h"
#include "onboarding/OnboardingWindowWidget.h"
#include "onboarding/QuickSlotPageView.h"
#include "settings/DebugSettingsTab.h"
#include "settings/RealLogViewer.h"
#include "settings/SettingsUiTestbed.h"
#include "settings/SettingsView.h"

namespace quorvel {
namespace {

using Style = Appearance::Style;

// Gives each style the word used in saved screenshot names and failure messages; the system style
// is called "auto".
const char* nameOf(Style style) {
    switch (style) {
        case Style::light: return "light";
        case Style::dark: return "dark";
        case Style::system: return "auto";
    }
    return "";
}

class AppearanceChangeTest : public ::testing::Test {
protected:
    // Each test ends on the system appearance, so the next test starts from the desktop's look,
    // whatever style it switched to last.
    ~AppearanceChangeTest() override { appearance.setStyle(Style::system); }

    // The number of pixels that differ between `make`'s window shown in `from`, then
    // switched to `to`, and one opened in `to`. Both are kept in screenshots/ when they differ.
    int pixelsChangedBySwitch(const QString& name, Style from, Style to,
                              const std::function<std::unique_ptr<QWidget>()>& make) {
        // The window is built while `from` is in force.
        appearance.setStyle(from);
        const std::unique_ptr<QWidget> switched = make();
        // It is rendered once before the switch, so the switch acts on a window already laid out
        // and painted in the old appearance; that image is dropped.
        rendered(*switched);
        appearance.setStyle(to);
        const QImage afterSwitch = rendered(*switched);
        // This one is built only after the switch, so it shows what opening the window in `to`
        // looks like.
        const std::unique_ptr<QWidget> fresh = make();
        const QImage opened = rendered(*fresh);
        // Windows of different sizes count as wholly changed: every pixel of the switched image,
        // e.g. 400 by 300 gives 120000.
        if (afterSwitch.size() != opened.size()) return afterSwitch.width() * afterSwitch.height();
        int changed = 0;
        for (int y = 0; y < opened.height(); ++y) {
            // Each pixel adds one when the two images differ there, as the bool converts to 0 or
            // 1.
            for (int x = 0; x < opened.width(); ++x) changed += afterSwitch.pixel(x, y) != opened.pixel(x, y);
        }
        if (changed > 0) {
            // Names files such as appearance-change-editor-dark-to-light, each saved with the
            // suffix -switched or -opened for comparison.
            const QString base = QStringLiteral("appearance-change-%1-%2-to-%3").arg(name, nameOf(from), nameOf(to));
            afterSwitch.save(screenshotPath(base + "-switched"));
            opened.save(screenshotPath(base + "-opened"));
        }
        return changed;
    }

    // Each window from dark to light and to the desktop's (light) appearance, and from light to dark.
    void expectFollowsEverySwitch(const QString& name, const std::function<std::unique_ptr<QWidget>()>& make) {
        // Three switches per window: dark to light, dark to system and light to dark. Each builds
        // two fresh windows, so `make` must give the same window every time it is called.
        for (const auto& [from, to] : {std::pair{Style::dark, Style::light}, std::pair{Style::dark, Style::system},
                                       std::pair{Style::light, Style::dark}}) {
            EXPECT_EQ(pixelsChangedBySwitch(name, from, to, make), 0)
                << name.toStdString() << " from " << nameOf(from) << " to " << nameOf(to);
        }
    }

    // Owned here so the destructor can set the style back; tests switch it only through
    // pixelsChangedBySwitch.
    QtAppearance appearance;
    TestEnvironment env;
};

TEST_F(AppearanceChangeTest, ThePromptEditorFollows) {
    // A prompt with tags, a category and a placeholder, so the editor draws those controls too.
    Prompt prompt = makePrompt(env, "Code review", "Review this code.\n\n{{clipboard}}");
    prompt.tags = {"code"};
    prompt.category = "Development";
    // A single line of 100000 characters; this prompt is used for the case named editor-read-only.
    const Prompt longLine = makePrompt(env, "Log", std::string(100'000, 'x'));
    const struct {
        const char* name;
        const Prompt& prompt;
        FontSize size;
    } cases[] = {
        {"editor", prompt, FontSize::medium},
        {"editor-extra-large", prompt, FontSize::extraLarge},
        {"editor-read-only", longLine, FontSize::medium},
    };
    // Each case is compared through all three switches; `each` is captured by reference and stays
    // alive for the loop pass.
    for (const auto& each : cases) {
        expectFollowsEverySwitch(each.name, [&] {
            return std::make_unique<PromptEditorView>(
                each.prompt, std::vector<std::string>{"Development"}, each.size, env.uuids,
                [](const Prompt&) { return std::optional<std::string>("Refused"); }, [] {});
        });
    }
}

TEST_F(AppearanceChangeTest, TheOnboardingFollowsOnEveryPage) {
    OnboardingWidgetTestbed bed;
    // With animations off, each page can be rendered at rest, with no transition frame.
    bed.settings.enableAnimations.set(false);
    const struct {
        const char* name;
        int step;
        bool trusted;
        bool createForm;
    } cases[] = {
        {"onboarding-welcome", OnboardingFlow::welcome, true, false},
        {"onboarding-permissions", OnboardingFlow::permissions, true, false},
        {"onboarding-permissions-missing", OnboardingFlow::permissions, false, false},
        {"onboarding-quick-slot", OnboardingFlow::quickSlot, true, false},
        {"onboarding-quick-slot-create", OnboardingFlow::quickSlot, true, true},
        {"onboarding-ready", OnboardingFlow::ready, true, false},
    };
    for (const auto& each : cases) {
        // Trust is set before the windows are built, so both the switched and the fresh window of
        // a case see the same permission state.
        bed.setTrusted(each.trusted);
        expectFollowsEverySwitch(each.name, [&] {
            auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
            window->showFlow(bed.flowAt(each.step));
            // Only the quick slot page cases set createForm, so the page is cast to
            // QuickSlotPageView to open its create form before rendering.
            if (each.createForm) static_cast<QuickSlotPageView*>(window->view()->page())->model().openCreateForm();
            // Lets animations finish, so the two renderings do not catch different frames.
            settleAnimations(*window);
            return window;
        });
    }
}

// The appearance changes in the General tab, and in the Debug tab as all settings are reset.
TEST_F(AppearanceChangeTest, TheTabsThatChangeTheAppearanceAndTheLogViewerFollow) {
    SettingsUiTestbed bed;
    // Makes the settings show their technical information, so those parts are compared as well.
    bed.settings.showTechnicalInfo.set(true);
    expectFollowsEverySwitch("general-tab", [&] { return std::make_unique<SettingsView>(bed.environment()); });
    expectFollowsEverySwitch("debug-tab", [&] {
        auto tab = std::make_unique<DebugSettingsTab>(bed.environment());
        // Tall enough to show all of it.
        tab->setFixedSize(SettingsView::kWidth, 2000);
        return tab;
    });
    // Logs one line first, so the log viewer has text to draw in both appearances.
    logInfo("A line to show", LogCategory::app);
    expectFollowsEverySwitch("log-viewer", [] { return std::make_unique<RealLogViewer>(LogService::shared()); });
}

}  // namespace
}  // namespace quorvel
