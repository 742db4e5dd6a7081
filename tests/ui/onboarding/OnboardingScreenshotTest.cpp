// Renders the onboarding window offscreen to PNG files under the build tree's screenshots/,
// light and dark, with window animations off and on: the four pages, and the permission page
// without an X11 session; and the pages left open while the appearance switches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "OnboardingWidgetTestbed.h"
#include "Screenshot.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowWidget.h"
#include "onboarding/QuickSlotPageView.h"
#include "onboarding/WelcomePageView.h"

namespace quorvel {
namespace {

// Each of the three runs saves all five pages, fifteen saves in all. Each save returns the files
// it wrote, and each file must exist. One testbed serves every save, so a run's animation setting
// and a page's trust stay in force until they are set again.
TEST(OnboardingScreenshotTest, WritesEveryPage) {
    OnboardingWidgetTestbed bed;
    // Only the permissions-missing shot turns trust off; every other page is taken with permission
    // granted.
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
    // decltype makes the field fit both saveScreenshots and saveScreenshotsAfterSwitch, so the
    // "-after-switch" run takes the same names with its suffix through the second function.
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
            // Trust is set before the factory runs, because flowAt builds each flow from the
            // permissions as they then stand.
            bed.setTrusted(shot.trusted);
            const QString name = QString::fromLatin1(shot.name) + run.suffix;
            // The factory builds a new window each time it is called; `shot` is captured by
            // reference, which holds only because the save finishes inside this iteration.
            const QStringList files = run.save(name, [&]() -> std::unique_ptr<QWidget> {
                auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
                // flowAt presses Right `step` times, and for steps past the quick slot it first
                // marks a prompt as chosen so the flow can get past that page.
                window->showFlow(bed.flowAt(shot.step));
                // Animations are moved to their end, and endless ones are put at time zero and
                // paused, so the image does not depend on timing, even in the animated run.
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
                // Showing the window without putting it on screen gives it real focus handling for
                // the Tab presses below.
                window->setAttribute(Qt::WA_DontShowOnScreen);
                window->show();
                QApplication::setActiveWindow(window.get());
                // On the welcome page the presets follow right after Skip, so five Tabs are enough
                // to reach either one; the loop stops as soon as the named preset has the focus.
                for (int tabs = 0; tabs < 5 && QApplication::focusWidget()->objectName() != preset; ++tabs) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                // A failed EXPECT inside the factory still fails the test, yet the window is
                // returned and the picture saved.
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
        // The flow is at the quick-slot step, so the visible page is a QuickSlotPageView, and
        // model() gives the page state it draws.
        QuickSlotPage& page = static_cast<QuickSlotPageView*>(window->view()->page())->model();
        page.openCreateForm();
        page.setNewPromptTitle("Review");
        // The content holds a no-break space, CRLF, a lone CR, a line separator and a paragraph
        // separator: the same kinds of break the window tests check are kept as pasted.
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
        // The page's own writeCustomShortcut is given a Shift-only combination, which the welcome
        // page refuses, so the picture shows the refusal line beside the presets.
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
        // createPrompt stores the prompt in the testbed's store, and the page then shows it in its
        // preview.
        page.createPrompt();
        return window;
    });
    for (const QString& file : refused + rightToLeft) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

// Slot 1 given a title pasted over lines and with a tab, and a long first line: the last
// page's card names the prompt on one line, and the quick-slot page's preview puts the first
// line on two centred lines, the second cut with "…".
TEST(OnboardingScreenshotTest, WritesATitleOverLinesAndALongFirstLine) {
    OnboardingWidgetTestbed bed;
    bed.settings.enableAnimations.set(false);
    // Every call builds a new window and creates the prompt through the quick-slot page. For the
    // ready step it then shows a new flow at that step, whose card names the prompt already stored
    // in the testbed.
    const auto showing = [&](int step) {
        auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
        window->showFlow(bed.flowAt(OnboardingFlow::quickSlot));
        QuickSlotPage& page = static_cast<QuickSlotPageView*>(window->view()->page())->model();
        page.openCreateForm();
        // The CRLF, the paragraph separator and the tab must each become one space in the card:
        // "Two Lines Title T".
        page.setNewPromptTitle("Two\r\nLines\u2029Title\tT");
        // The first line is longer than the preview can fit on one line; the text after "\n" must
        // not show in the preview.
        page.setNewPromptContent(
            "Read the whole thread before answering and name every decision, owner and deadline it holds, then the "
            "risks\nSecond line");
        page.createPrompt();
        if (step == OnboardingFlow::ready) window->showFlow(bed.flowAt(OnboardingFlow::ready));
        return window;
    };
    const QStringList files =
        saveScreenshots("onboarding-quick-slot-long-first-line", [&] { return showing(OnboardingFlow::quickSlot); }) +
        saveScreenshots("onboarding-ready-title-over-lines", [&] { return showing(OnboardingFlow::ready); });
    for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    // The window is shown offscreen and pending events are processed so that layout gives the
    // label its real size before it is measured; a missing label fails the EXPECT and yields null,
    // which the callers' if guards against.
    const auto shownLabel = [](QWidget& window, const char* name) {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        QApplication::processEvents();
        auto* label = window.findChild<QLabel*>(name);
        EXPECT_NE(label, nullptr) << name;
        return label;
    };
    // A fresh window, separate from the ones saved above, so the label is measured in a window the
    // test owns.
    const std::unique_ptr<OnboardingWindowWidget> preview = showing(OnboardingFlow::quickSlot);
    if (QLabel* line = shownLabel(*preview, "quick-slot-preview-line")) {
        // The label holds its two lines joined by '\n', so splitting there yields exactly what is
        // drawn.
        const QStringList lines = line->text().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << line->text().toStdString();
        EXPECT_TRUE(lines[0].startsWith("Read the whole thread")) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(u'\u2026')) << lines[1].toStdString();
        // Each line, measured in the label's font, must fit within the label's width, so only the
        // "…" cuts the text.
        for (const QString& each : lines) EXPECT_LE(line->fontMetrics().horizontalAdvance(each), line->width());
        // A size hint no taller than the label means neither of the two lines is clipped.
        EXPECT_LE(line->sizeHint().height(), line->height()) << "both lines whole";
        EXPECT_TRUE(line->alignment() & Qt::AlignHCenter);
    }
    const std::unique_ptr<OnboardingWindowWidget> ready = showing(OnboardingFlow::ready);
    if (QLabel* description = shownLabel(*ready, "quick-slot-card-description")) {
        EXPECT_EQ(description->text(), "Instantly insert 'Two Lines Title T'");
    }
}

}  // namespace
}  // namespace quorvel
