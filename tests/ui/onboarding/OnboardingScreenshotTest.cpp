// Renders the onboarding window offscreen to PNG files under the build tree's screenshots/,
// light and dark, with window animations off and on: the four pages, and the permission page
// without an X11 session; and the pages left open while the appearance switches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include "OnboardingWidgetTestbed.h"
#include "Screenshot.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowWidget.h"
#include "onboarding/QuickSlotPageView.h"
#include "onboarding/WelcomePageView.h"

namespace quorvel {
namespace {

TEST(OnboardingScreenshotTest, WritesEveryPage) {
    OnboardingWidgetTestbed bed;
    const struct {
        const char* name;
        int step;
        bool trusted;
    } shots[] = {
        {"onboarding-welcome", OnboardingFlow::welcome, true},
        {"onboarding-permissions", OnboardingFlow::permissions, true},
        {"onboarding-permissions-missing", OnboardingFlow::permissions, false},
        {"onboarding-quick-slot", OnboardingFlow::quickSlot, true},
        {"onboarding-ready", OnboardingFlow::ready, true},
    };
    const struct {
        const char* suffix;
        bool animated;
        decltype(&saveScreenshots) save;
    } runs[] = {{"", false, saveScreenshots},
                {"-animated", true, saveScreenshots},
                {"-after-switch", false, saveScreenshotsAfterSwitch}};
    for (const auto& run : runs) {
        bed.settings.enableAnimations.set(run.animated);
        for (const auto& shot : shots) {
            bed.setTrusted(shot.trusted);
            const QString name = QString::fromLatin1(shot.name) + run.suffix;
            const QStringList files = run.save(name, [&]() -> std::unique_ptr<QWidget> {
                auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
                window->showFlow(bed.flowAt(shot.step));
                settleAnimations(*window);
                return window;
            });
            for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        }
    }
}

// The welcome page with Tab on a preset: the chosen one (the default shortcut's), and another.
TEST(OnboardingScreenshotTest, WritesAPresetRingedByTheKeyboard) {
    OnboardingWidgetTestbed bed;
    bed.settings.enableAnimations.set(false);
    for (const char* preset : {"shortcut-preset-0", "shortcut-preset-1"}) {
        const QStringList files = saveScreenshots(
            QStringLiteral("onboarding-welcome-tab-on-%1").arg(preset), [&]() -> std::unique_ptr<QWidget> {
                auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
                window->showFlow(bed.flowAt(OnboardingFlow::welcome));
                window->setAttribute(Qt::WA_DontShowOnScreen);
                window->show();
                QApplication::setActiveWindow(window.get());
                for (int tabs = 0; tabs < 5 && QApplication::focusWidget()->objectName() != preset; ++tabs) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                EXPECT_EQ(QApplication::focusWidget()->objectName(), preset);
                return window;
            });
        for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
}

// The form for a new prompt, its content pasted with every kind of line break.
TEST(OnboardingScreenshotTest, WritesTheNewPromptFormWithAPastedContent) {
    OnboardingWidgetTestbed bed;
    bed.settings.enableAnimations.set(false);
    const QStringList files = saveScreenshots("onboarding-quick-slot-create", [&]() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
        window->showFlow(bed.flowAt(OnboardingFlow::quickSlot));
        QuickSlotPage& page = static_cast<QuickSlotPageView*>(window->view()->page())->model();
        page.openCreateForm();
        page.setNewPromptTitle("Review");
        page.setNewPromptContent("Review\u00A0this:\r\nfirst line\rsecond line\u2028third\u2029fourth");
        return window;
    });
    for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

const char* const kHebrewTitle =
    "\u05e1\u05d9\u05db\u05d5\u05dd \u05e9\u05dc \u05d4\u05de\u05e1\u05de\u05da \u05d4\u05d0\u05e8\u05d5\u05da "
    "\u05d4\u05d6\u05d4 \u05d1\u05e9\u05dc\u05d5\u05e9\u05d4 \u05de\u05e9\u05e4\u05d8\u05d9\u05dd "
    "\u05e7\u05e6\u05e8\u05d9\u05dd \u05d5\u05d1\u05e8\u05d5\u05e8\u05d9\u05dd \u05de\u05d0\u05d5\u05d3";
const char* const kArabicContent =
    "\u0644\u062e\u0635 \u0647\u0630\u0627 \u0627\u0644\u0646\u0635 \u0627\u0644\u0637\u0648\u064a\u0644 "
    "\u0641\u064a \u062b\u0644\u0627\u062b \u062c\u0645\u0644 \u0642\u0635\u064a\u0631\u0629 "
    "\u0648\u0648\u0627\u0636\u062d\u0629 \u062c\u062f\u0627 \u0644\u0644\u0642\u0627\u0631\u0626";

// States whose text was cut: the presets beside a refusal, and slot 1 holding a prompt
// written right to left.
TEST(OnboardingScreenshotTest, WritesTheRefusedShortcutAndARightToLeftPreview) {
    OnboardingWidgetTestbed bed;
    bed.settings.enableAnimations.set(false);
    const QStringList refused = saveScreenshots("onboarding-welcome-refused", [&]() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
        window->showFlow(bed.flowAt(OnboardingFlow::welcome));
        static_cast<WelcomePageView*>(window->view()->page())
            ->model()
            .writeCustomShortcut(KeyboardShortcut(40, kShiftModifier));
        return window;
    });
    const QStringList rightToLeft = saveScreenshots("onboarding-quick-slot-rtl", [&]() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
        window->showFlow(bed.flowAt(OnboardingFlow::quickSlot));
        QuickSlotPage& page = static_cast<QuickSlotPageView*>(window->view()->page())->model();
        page.openCreateForm();
        // Longer than the preview: cut at their end, which is on the left.
        page.setNewPromptTitle(kHebrewTitle);
        page.setNewPromptContent(kArabicContent);
        page.createPrompt();
        return window;
    });
    for (const QString& file : refused + rightToLeft) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

}  // namespace
}  // namespace quorvel
