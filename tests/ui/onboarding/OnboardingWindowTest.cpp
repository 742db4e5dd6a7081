/*
 * Drives the onboarding window with real Qt input over the fakes in OnboardingWidgetTestbed:
 * button clicks, keys sent to the focused widget, shortcut recording fed through the fake key
 * capture, and permission rechecks timed by the fake loop. The fixture's open() builds a fresh
 * window on a flow moved to a given step and counts completions, so one test may call it several
 * times, each call replacing the last window. Tests identify the shown page by its view's object
 * name and widgets by object name. They check settings and the store after each action, the Tab
 * order and focus hand-offs, pixels grabbed around a focused preset, the bytes a paste leaves in a
 * prompt, and that widgets freed with deferred deletion are gone only once those events run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>

#include "OnboardingWidgetTestbed.h"
#include "QtAppearance.h"
#include "onboarding/OnboardingService.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowWidget.h"
#include "onboarding/PermissionsPageView.h"
#include "onboarding/QtOnboardingWindows.h"
#include "onboarding/WelcomePageView.h"
#include "settings/ShortcutFieldView.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// A new fixture, and so a new testbed, is built for each test, so settings, trust and the prompt
// store never carry from one test to the next.
class OnboardingWindowTest : public ::testing::Test {
protected:
    // The window showing a flow at `step`; completions are counted.
    void open(int step) {
        // Assigning the pointer destroys any window an earlier open() made, which the tests that
        // loop over cases rely on.
        window = std::make_unique<OnboardingWindowWidget>(bed.environment(), false);
        // The completion callback captures the fixture; because `window` is declared after `bed`,
        // the window is destroyed first and never outlives the testbed it was built from.
        window->showFlow(bed.flowAt(step, [this] { ++completions; }));
        window->show();
    }

    // findChild searches all descendants and returns null when no child has both the type and the
    // name.
    template <typename Widget = QWidget>
    Widget* find(const char* name) const {
        return window->findChild<Widget*>(name);
    }

    // The visible page's identifier.
    QString page() const { return window->view()->page()->objectName(); }

    // Each check must pass before the click, so a hidden or disabled button fails the test instead
    // of being clicked anyway; an ASSERT here leaves only this helper, and the test goes on.
    void click(const char* name) {
        auto* button = find<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    // Activating the window gives it a focus widget, so Tab and the press() helper act as they
    // would for a user.
    void activate() {
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // A key as the user types it: to the widget with the focus.
    void press(Qt::Key key) {
        // Nothing has the focus before the first Tab, so the key then goes to the window itself.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key);
    }

    // isVisible is also false when any ancestor is hidden; a missing widget counts as not visible.
    bool visible(const char* name) const {
        QWidget* widget = find(name);
        return widget && widget->isVisible();
    }

    // Destroyed last of the three members, after the window that refers to it.
    OnboardingWidgetTestbed bed;
    std::unique_ptr<OnboardingWindowWidget> window;
    int completions = 0;
};

// The card sits 50 px in from the left and right (50 + 820 + 50 = 920) and 40 px from the top and
// bottom (40 + 660 + 40 = 740); equal minimum and maximum sizes mean the window cannot be resized.
TEST_F(OnboardingWindowTest, TheWindowIsFixedFramelessAboveOthersAndNeverQuitsTheProgram) {
    open(0);
    EXPECT_EQ(window->size(), QSize(920, 740));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(find("onboarding-card")->geometry(), QRect(50, 40, 820, 660));
    EXPECT_FALSE(window->mask().isEmpty()) << "without a compositor the window is cut to the card";
}

// Preset 2 writes key 35 with Option and Command at once. Continue stays disabled on the
// quick-slot page until a prompt is chosen, and the ready page shows the chosen prompt's title,
// hides Skip and completes exactly once.
TEST_F(OnboardingWindowTest, ClicksWalkTheFourPages) {
    open(0);
    EXPECT_EQ(page(), "welcome-page");
    EXPECT_FALSE(visible("onboarding-back-button"));
    click("shortcut-preset-2");
    EXPECT_TRUE(bed.settings.shortcuts.get()
                    .at(ShortcutAction::showPalette)
                    .isSameCombination(KeyboardShortcut(35, kOptionModifier | kCommandModifier)));
    click("onboarding-primary-button");

    EXPECT_EQ(page(), "permissions-page");
    EXPECT_TRUE(visible("granted-badge"));
    click("onboarding-primary-button");

    EXPECT_EQ(page(), "quick-slot-page");
    EXPECT_FALSE(find<QPushButton>("onboarding-primary-button")->isEnabled());
    click("recommended-prompt-1");
    EXPECT_TRUE(visible("quick-slot-success"));
    EXPECT_EQ(find<QLabel>("quick-slot-preview-title")->text(), "Chain of Thought");
    click("onboarding-primary-button");

    EXPECT_EQ(page(), "ready-page");
    EXPECT_FALSE(visible("onboarding-skip-button"));
    EXPECT_EQ(find<QLabel>("quick-slot-card-description")->text(), "Instantly insert 'Chain of Thought'");
    EXPECT_EQ(find<QPushButton>("onboarding-primary-button")->text(), "Get Started");
    click("onboarding-primary-button");
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(bed.settings.hasCompletedOnboarding.get());
}

// No Linux keyboard has a Command key: the palette card names the key its shortcut starts with.
TEST_F(OnboardingWindowTest, ThePaletteCardShowsTheKeyItsShortcutStartsWith) {
    // The icon's name follows the setting while the window stays open: a Command-first shortcut
    // reads "Ctrl", and after the change to Option and Shift it reads "Alt".
    open(OnboardingFlow::ready);
    QWidget* icon = find("palette-shortcut-card-icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->accessibleName(), "Ctrl");
    bed.settings.setShortcut(ShortcutAction::showPalette, KeyboardShortcut(35, kOptionModifier | kShiftModifier));
    EXPECT_EQ(icon->accessibleName(), "Alt");
}

// Return to the window, Return to the button, then a click: only one completion is counted. The
// button is not the default and takes focus only from Tab, so the click does not take the focus
// off the window.
TEST_F(OnboardingWindowTest, ReturnFinishesOnceAndAClickLeavesTheFocusWithTheWindow) {
    open(OnboardingFlow::ready);
    auto* primary = find<QPushButton>("onboarding-primary-button");
    EXPECT_FALSE(primary->isDefault());
    EXPECT_EQ(primary->focusPolicy(), Qt::TabFocus);
    QTest::keyClick(window.get(), Qt::Key_Return);
    QTest::keyClick(primary, Qt::Key_Return);
    primary->click();
    EXPECT_EQ(completions, 1);
}

// The field is looked up again after going back, because pages are rebuilt when the flow moves.
// The fake capture presses Command, Option and P, then releases P, which ends recording; Return
// then moves the page on even though the field kept the focus.
TEST_F(OnboardingWindowTest, ReturnMovesTheWelcomePageOnUnlessTheFieldIsRecording) {
    open(OnboardingFlow::welcome);
    activate();
    auto* field = find<ShortcutFieldView>("custom-shortcut-field");
    EXPECT_NE(QApplication::focusWidget(), field) << "the window keeps the keys when it opens";
    press(Qt::Key_Return);
    EXPECT_EQ(page(), "permissions-page");

    QTest::keyClick(window.get(), Qt::Key_Left);
    field = find<ShortcutFieldView>("custom-shortcut-field");
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EQ(field->recorder().recordingState(), RecordingState::recording);
    constexpr std::uint16_t kKeyP = 35, kCommand = 55, kOption = 58;
    for (const std::uint16_t key : {kCommand, kOption, kKeyP}) bed.keyCapture.press(key);
    bed.keyCapture.release(kKeyP);
    ASSERT_EQ(field->recorder().recordingState(), RecordingState::idle);
    EXPECT_EQ(QApplication::focusWidget(), field) << "the clicked field keeps the focus";
    press(Qt::Key_Return);
    EXPECT_EQ(page(), "permissions-page");
    EXPECT_EQ(bed.settings.shortcuts.get().at(ShortcutAction::showPalette).keyCode(), kKeyP);
}

// Each page's controls, in the order Tab reaches them from the window.
struct TabStops {
    int step;
    bool trusted;
    QStringList controls;
};

// Untrusted, the permissions page puts Grant Access in the order and leaves Continue out; the
// ready page has no Skip, so the contact link comes first.
TEST_F(OnboardingWindowTest, TabReachesEveryControlOfEveryPageInOrder) {
    const TabStops pages[] = {
        {OnboardingFlow::welcome,
         true,
         {"onboarding-skip-button", "shortcut-preset-0", "shortcut-preset-1", "shortcut-preset-2",
          "custom-shortcut-field", "onboarding-primary-button"}},
        {OnboardingFlow::permissions,
         true,
         {"onboarding-skip-button", "onboarding-back-button", "onboarding-primary-button"}},
        {OnboardingFlow::permissions,
         false,
         {"onboarding-skip-button", "grant-access-button", "onboarding-back-button"}},
        {OnboardingFlow::quickSlot,
         true,
         {"onboarding-skip-button", "recommended-prompt-0", "recommended-prompt-1", "recommended-prompt-2",
          "create-new-prompt-row", "onboarding-back-button"}},
        {OnboardingFlow::ready,
         true,
         {"developer-contact-link", "onboarding-back-button", "onboarding-primary-button"}},
    };
    for (const TabStops& stops : pages) {
        SCOPED_TRACE(stops.step);
        // Trust is set before open(), since flowAt builds the flow from the permissions as they
        // then stand; every entry sets it, so no case depends on the entry before it.
        bed.setTrusted(stops.trusted);
        open(stops.step);
        activate();
        QStringList reached;
        for (qsizetype stop = 0; stop < stops.controls.size(); ++stop) {
            press(Qt::Key_Tab);
            // An empty name marks a Tab that left nothing focused, so the gap shows in the joined
            // comparison.
            reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        EXPECT_EQ(reached.join(' ').toStdString(), stops.controls.join(' ').toStdString());
    }
}

// Each case tabs to one control, presses Space or Return, and checks that control's effect through
// its own predicate.
TEST_F(OnboardingWindowTest, SpaceOrReturnPressesTheControlTabReached) {
    const struct {
        int step;
        const char* control;
        Qt::Key key;
        std::function<bool()> done;
    } cases[] = {
        {OnboardingFlow::welcome, "shortcut-preset-2", Qt::Key_Return,
         [this] { return bed.settings.shortcuts.get().at(ShortcutAction::showPalette).keyCode() == 35; }},
        {OnboardingFlow::quickSlot, "recommended-prompt-1", Qt::Key_Space,
         [this] {
             // The chosen row went away: the keys go on to Continue.
             return window->view()->flow().quickSlotSelected() &&
                    QApplication::focusWidget() == find("onboarding-primary-button");
         }},
        {OnboardingFlow::quickSlot, "create-new-prompt-row", Qt::Key_Return,
         [this] { return visible("new-prompt-title"); }},
        {OnboardingFlow::permissions, "onboarding-back-button", Qt::Key_Space,
         [this] { return page() == "welcome-page"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        open(c.step);
        activate();
        // Up to ten Tabs, more than any page's Tab order needs.
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != find(c.control); ++tabs) press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), find(c.control));
        press(c.key);
        EXPECT_TRUE(c.done());
    }
}

// A preset Tab reached, chosen or not, in each appearance: the ring around it follows its
// rounded corners, and nothing is drawn behind its title.
TEST_F(OnboardingWindowTest, ThePresetTabReachedIsRingedAlongItsCornersWithNothingBehindItsTitle) {
    // QtAppearance changes the application palette, so the original is saved here and restored,
    // with the system style, at the end.
    const QPalette original = QApplication::palette();
    QtAppearance appearance;
    for (const Appearance::Style style : {Appearance::Style::light, Appearance::Style::dark}) {
        appearance.setStyle(style);
        for (const char* preset : {"shortcut-preset-0", "shortcut-preset-1"}) {
            SCOPED_TRACE(std::string(style == Appearance::Style::dark ? "dark, " : "light, ") + preset);
            open(OnboardingFlow::welcome);
            activate();
            QWidget* button = find(preset);
            // A 4 px inset keeps the grab inside the button, over the title and away from wherever
            // the ring is drawn.
            const QRect inside = button->rect().adjusted(4, 4, -4, -4);
            const QImage unfocused = button->grab(inside).toImage();
            for (int tabs = 0; tabs < 5 && QApplication::focusWidget() != button; ++tabs) press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), button);

            // The inset must look the same focused as unfocused, so the focus draws nothing behind
            // the title.
            EXPECT_EQ(button->grab(inside).toImage(), unfocused) << "drawn behind the title";
            const QImage shown = window->grab().toImage();
            const auto beside = [&](QPoint point) { return shown.pixelColor(button->mapTo(window.get(), point)); };
            // A point 8 px left of the button at mid-height is taken as the background; 1 px left
            // must differ (the ring), and (-2, -2) beyond the corner must match the background,
            // since the ring follows the rounded corner and leaves the square corner unpainted.
            const QColor around = beside(QPoint(-8, button->height() / 2));
            EXPECT_NE(beside(QPoint(-1, button->height() / 2)), around) << "no ring";
            EXPECT_EQ(beside(QPoint(-2, -2)), around) << "a square corner";
        }
    }
    appearance.setStyle(Appearance::Style::system);
    QApplication::setPalette(original);
}

// Return typed in the title field stays with the field, leaving the page where it is, while Left
// sent to the window still goes back a step.
TEST_F(OnboardingWindowTest, ArrowsMoveBetweenStepsAndATextFieldKeepsReturn) {
    open(OnboardingFlow::permissions);
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(page(), "quick-slot-page");
    click("create-new-prompt-row");
    auto* title = find<QLineEdit>("new-prompt-title");
    ASSERT_TRUE(title->isVisible());
    EXPECT_EQ(window->focusWidget(), title) << "typing goes to the title at once";
    QTest::keyClicks(title, "Mine");
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(page(), "quick-slot-page");
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(page(), "permissions-page");
}

// The second keyClicks appends to the spaces, so the title becomes "   Mine/Yours": not blank, so
// Create is enabled, but the library refuses it, leaving the error shown, no success and Continue
// disabled.
TEST_F(OnboardingWindowTest, CreatePromptWaitsForATitleThatIsNotBlank) {
    open(OnboardingFlow::quickSlot);
    click("create-new-prompt-row");
    auto* create = find<QPushButton>("create-prompt-button");
    QTest::keyClicks(find<QLineEdit>("new-prompt-title"), "   ");
    QTest::keyClicks(find<QPlainTextEdit>("new-prompt-content"), "Think first.");
    EXPECT_FALSE(create->isEnabled());
    QTest::keyClicks(find<QLineEdit>("new-prompt-title"), "Mine/Yours");
    ASSERT_TRUE(create->isEnabled());
    create->click();
    EXPECT_TRUE(visible("quick-slot-error")) << "the library refused the title";
    EXPECT_FALSE(visible("quick-slot-success"));
    EXPECT_FALSE(find<QPushButton>("onboarding-primary-button")->isEnabled());
}

// As when the application that owned the clipboard has quit: the clipboard lists nothing.
TEST_F(OnboardingWindowTest, APasteFromAClipboardThatListsNothingLeavesThePromptContentAsItWas) {
    // The clipboard takes ownership of the empty QMimeData; pasting that into the content leaves
    // "Be brief." unchanged.
    open(OnboardingFlow::quickSlot);
    click("create-new-prompt-row");
    auto* content = find<QPlainTextEdit>("new-prompt-content");
    QTest::keyClicks(content, "Be brief.");
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(content, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(content->toPlainText(), "Be brief.");
}

// The window was never activated here, so the window's own focus widget is used instead of the
// application's.
TEST_F(OnboardingWindowTest, AfterCreatingThePromptReturnMovesOn) {
    open(OnboardingFlow::quickSlot);
    click("create-new-prompt-row");
    QTest::keyClicks(find<QLineEdit>("new-prompt-title"), "Mine");
    QTest::keyClicks(find<QPlainTextEdit>("new-prompt-content"), "Be brief.");
    click("create-prompt-button");
    ASSERT_TRUE(visible("quick-slot-success"));
    // Where the window would deliver the key: its focus widget, else itself.
    QWidget* focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window.get(), Qt::Key_Return);
    EXPECT_EQ(page(), "ready-page");
}

// Create Prompt pressed from the keyboard: the form goes, and the keys go on to Continue,
// where Return moves on.
TEST_F(OnboardingWindowTest, CreatePromptFromTheKeyboardHandsTheKeysToContinue) {
    // After Space on Create Prompt the form is hidden, and the focus must move to Continue so the
    // next Return leaves the page.
    open(OnboardingFlow::quickSlot);
    activate();
    click("create-new-prompt-row");
    QTest::keyClicks(find<QLineEdit>("new-prompt-title"), "Mine");
    press(Qt::Key_Tab);
    QTest::keyClicks(find<QPlainTextEdit>("new-prompt-content"), "Be brief.");
    for (int tabs = 0; tabs < 5 && QApplication::focusWidget() != find("create-prompt-button"); ++tabs) {
        press(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), find("create-prompt-button"));
    press(Qt::Key_Space);
    ASSERT_TRUE(visible("quick-slot-success"));
    EXPECT_EQ(QApplication::focusWidget(), find("onboarding-primary-button"));

    press(Qt::Key_Return);
    EXPECT_EQ(page(), "ready-page");
}

// The new prompt's content is edited as the prompt editor edits it: what the user pastes
// is stored as pasted, every line break and every no-break space as it came.
TEST_F(OnboardingWindowTest, TheNewPromptKeepsThePastedBytesOfItsContent) {
    // The pasted text is kept as std::string so the stored content is compared byte for byte. Each
    // case reopens the page and gives a different title, so find_if picks out that case's own
    // prompt in the shared store.
    const struct {
        const char* title;
        std::string pasted;
    } cases[] = {
        {"No-break space", "Body\u00A0nbsp"},
        {"CR LF", "One\r\nTwo"},
        {"Lone CR", "One\rTwo"},
        {"Line separator", "One\u2028Two"},
        {"Paragraph separator", "One\u2029Two"},
        {"Each of them", "Body\u00A0nbsp\r\nCRLF\u2028LS\rCR\u2029PS\nLF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        open(OnboardingFlow::quickSlot);
        click("create-new-prompt-row");
        QTest::keyClicks(find<QLineEdit>("new-prompt-title"), c.title);
        auto* content = find<QPlainTextEdit>("new-prompt-content");
        QApplication::clipboard()->setText(QString::fromStdString(c.pasted));
        QTest::keyClick(content, Qt::Key_V, Qt::ControlModifier);
        click("create-prompt-button");
        ASSERT_TRUE(visible("quick-slot-success"));
        const auto& prompts = bed.store.prompts.get();
        const auto created =
            std::ranges::find_if(prompts, [&](const Prompt& prompt) { return prompt.title == c.title; });
        ASSERT_NE(created, prompts.end());
        EXPECT_EQ(created->content, c.pasted);
        EXPECT_TRUE(content->document()->isEmpty()) << "the form starts afresh";
    }
}

// Untrusted, Grant Access shows the checking indicator and the explanation at once; once the fake
// loop has run past kRecheckDelay the button is back and Continue is still disabled, because trust
// never changed.
TEST_F(OnboardingWindowTest, GrantAccessWithoutAnX11SessionChecksThenExplains) {
    bed.setTrusted(false);
    open(OnboardingFlow::permissions);
    EXPECT_TRUE(visible("permission-missing-status"));
    click("grant-access-button");
    EXPECT_TRUE(visible("permission-checking-indicator"));
    EXPECT_TRUE(visible("permission-explanation"));
    bed.env.loop.advance(PermissionsPage::kRecheckDelay);
    EXPECT_TRUE(visible("grant-access-button"));
    EXPECT_FALSE(find<QPushButton>("onboarding-primary-button")->isEnabled());
}

// Going back schedules the page for deferred deletion, and sending those events frees it. Trust is
// then granted and the pending recheck runs: the permission is recorded with no page left to
// update.
TEST_F(OnboardingWindowTest, TheRecheckAfterLeavingThePageTouchesNoWidget) {
    bed.setTrusted(false);
    open(OnboardingFlow::permissions);
    click("grant-access-button");
    click("onboarding-back-button");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find("permissions-page"), nullptr) << "the page is gone";
    bed.trust.trusted = true;
    bed.env.loop.advance(PermissionsPage::kRecheckDelay);
    EXPECT_TRUE(bed.permissions().hasAccessibilityPermission.get());
}

// The refusal label shows the refused combination. Layout requests are flushed before the chips
// are measured, so their heights reflect the line the refusal adds.
TEST_F(OnboardingWindowTest, ARefusedPaletteShortcutSaysWhy) {
    open(OnboardingFlow::welcome);
    auto* page = find<WelcomePageView>("welcome-page");
    EXPECT_FALSE(visible("shortcut-refusal"));
    page->model().writeCustomShortcut(KeyboardShortcut(40, kShiftModifier));
    EXPECT_TRUE(visible("shortcut-refusal"));
    EXPECT_TRUE(find<QLabel>("shortcut-refusal")->text().contains("Shift+K"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const char* chip : {"shortcut-preset-0", "shortcut-preset-1", "shortcut-preset-2"}) {
        EXPECT_GE(find(chip)->height(), find(chip)->sizeHint().height()) << chip << " is not squeezed by the line";
    }
}

// Quitting closes every window, as close() does here; the window manager's close (which
// skips) is tried end to end.
TEST_F(OnboardingWindowTest, QuittingLeavesTheFlowUnfinished) {
    // Closing the window directly must neither count a completion nor mark onboarding as finished.
    open(OnboardingFlow::permissions);
    window->close();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(bed.settings.hasCompletedOnboarding.get());
    EXPECT_FALSE(window->view()->flow().isFinished());
}

// The service's window is found among the top-level widgets. After Skip the completion has run
// once and the window is hidden but still alive; only when deferred deletions are sent does the
// QPointer become null.
TEST_F(OnboardingWindowTest, TheServiceFreesTheWindowOnlyAfterTheLastClickReturned) {
    QtOnboardingWindows windows(bed.environment());
    OnboardingService service(bed.settings, windows);
    int calls = 0;
    service.showOnboarding([&] { ++calls; });
    QPointer<QWidget> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "onboarding-window" && widget->isVisible()) shown = widget;
    }
    ASSERT_FALSE(shown.isNull());
    auto* skip = shown->findChild<QPushButton*>("onboarding-skip-button");
    skip->click();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(shown.isNull()) << "still there while the click is handled";
    EXPECT_FALSE(shown->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

}  // namespace
}  // namespace quorvel
