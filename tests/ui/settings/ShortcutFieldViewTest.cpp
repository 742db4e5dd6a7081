/*
 * Tests the shortcut field: FieldWindow puts a ShortcutFieldView below a QLineEdit in an active
 * window and keeps each binding the field writes as its label. Keys reach the field through the
 * testbed's fake key capture, not Qt key events, and recording counts as on while that capture
 * runs or matching is paused. The tests cover starting by click or keyboard, ending on loss of
 * focus or visibility, a refused capture and clearing.
 */
#include "settings/ShortcutFieldView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "fakes/SettingsTestbed.h"
#include "foundation/ShortcutLabel.h"

namespace quorvel {
namespace {

constexpr std::uint16_t kKeyK = 40, kPeriod = 47, kControl = 59, kCommand = 55, kShift = 56;
const KeyboardShortcut kPaletteDefault(kPeriod, kCommandModifier | kShiftModifier);

// A window with a shortcut field and a text field beside it; every write of the field's
// binding is kept as the label of what was written.
struct FieldWindow {
    FieldWindow() {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(other);
        layout->addWidget(field);
        field->setFixedSize(140, 22);
        // true here; false with "Not set" in the optional-field test gives a field that clears to
        // that text.
        field->setValues(kPaletteDefault, true, "\u2013");
        window->show();
        window->activateWindow();
        // Focus-driven behaviour needs an active window, so setup itself expects activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // y 11 is the middle of the 22-pixel-high field; x picks the spot along it.
    void clickAt(int x) { QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, 11)); }
    // Either condition counts, so an exit that stops only one of them still reads as recording.
    bool recording() const { return bed.keyCapture.isCapturing() || bed.matchingPause.isPaused(); }

    SettingsTestbed bed;
    // Held by unique_ptr so a test can destroy it early, taking its children other and field
    // along.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* other = new QLineEdit(window.get());
    std::vector<std::string> writes;
    ShortcutFieldView* field = new ShortcutFieldView(
        {bed.keyCapture, bed.env.loop, bed.matchingPause},
        [this](const std::optional<KeyboardShortcut>& shortcut) {
            // An empty optional means the binding was cleared and is kept as none.
            writes.push_back(shortcut ? shortcutLabel(*shortcut) : "none");
        },
        window.get());
};

TEST(ShortcutFieldViewTest, ARecordedCombinationIsShownAndWrittenOnce) {
    FieldWindow w;
    // The Command modifier is labelled Ctrl.
    EXPECT_EQ(w.field->displayedText(), "Ctrl+Shift+.");

    w.clickAt(10);
    EXPECT_EQ(w.field->displayedText(), "Press keys...");
    EXPECT_TRUE(w.field->hasFocus());
    for (const std::uint16_t key : {kCommand, kShift, kKeyK}) w.bed.keyCapture.press(key);
    w.bed.keyCapture.release(kKeyK);
    w.bed.keyCapture.release(kShift);
    w.bed.keyCapture.release(kCommand);

    // One write only: letting go of Shift and Command after K writes nothing more.
    EXPECT_EQ(w.writes, std::vector<std::string>{"Ctrl+Shift+K"});
    EXPECT_EQ(w.field->displayedText(), "Ctrl+Shift+K");
    EXPECT_FALSE(w.recording());
}

TEST(ShortcutFieldViewTest, KeyboardUsersReachTheFieldWithTabAndStartRecordingWithSpaceOrReturn) {
    for (const Qt::Key start : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(start);
        FieldWindow w;
        w.other->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.other, Qt::Key_Tab);
        ASSERT_TRUE(w.field->hasFocus());

        // Space or Return with Control held does not start recording; only the plain key does.
        QTest::keyClick(w.field, start, Qt::ControlModifier);
        EXPECT_FALSE(w.recording());
        QTest::keyClick(w.field, start);
        EXPECT_EQ(w.field->displayedText(), "Press keys...");
        w.bed.keyCapture.press(kCommand);
        w.bed.keyCapture.press(kKeyK);
        w.bed.keyCapture.release(kKeyK);

        EXPECT_EQ(w.writes, std::vector<std::string>{"Ctrl+K"});
        EXPECT_FALSE(w.recording());
    }
}

// Every key of the desktop goes to the field while it records: it must stop as soon as
// the user can no longer see or type into it.
TEST(ShortcutFieldViewTest, RecordingEndsWheneverTheFieldCanNoLongerBeTypedInto) {
    struct Exit {
        const char* name;
        std::function<void(FieldWindow&)> leave;
    };
    const Exit exits[] = {
        {"another control takes the focus", [](FieldWindow& w) { w.other->setFocus(Qt::TabFocusReason); }},
        {"another window becomes active",
         [](FieldWindow&) {
             QWidget elsewhere;
             elsewhere.show();
             elsewhere.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
         }},
        {"the window is hidden", [](FieldWindow& w) { w.window->hide(); }},
        {"the window is closed", [](FieldWindow& w) { w.window->close(); }},
        {"the field is hidden", [](FieldWindow& w) { w.field->hide(); }},
        {"the field is destroyed", [](FieldWindow& w) { delete w.field; }},
        {"the window is destroyed", [](FieldWindow& w) { w.window.reset(); }},
    };
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.name);
        FieldWindow w;
        w.clickAt(10);
        // A held modifier leaves recording partway through a combination when the field is left.
        w.bed.keyCapture.press(kControl);
        ASSERT_TRUE(w.bed.keyCapture.isCapturing());
        ASSERT_TRUE(w.bed.matchingPause.isPaused());

        exit.leave(w);
        QApplication::processEvents();

        EXPECT_FALSE(w.recording());
        // What is typed elsewhere afterwards is not recorded.
        w.bed.keyCapture.press(kKeyK);
        w.bed.keyCapture.release(kKeyK);
        EXPECT_TRUE(w.writes.empty());
    }
}

TEST(ShortcutFieldViewTest, ARefusedCaptureLeavesTheFieldIdleAndSaysWhyInItsToolTip) {
    FieldWindow w;
    // A non-empty refusal makes the fake capture decline to start; its text follows the fixed
    // prefix in the tool tip.
    w.bed.keyCapture.refusal = "another application is holding the keyboard";

    w.clickAt(10);

    EXPECT_EQ(w.field->displayedText(), "Ctrl+Shift+.");
    EXPECT_EQ(w.field->toolTip(), "Shortcut recording unavailable: another application is holding the keyboard");
    EXPECT_FALSE(w.recording());

    // With the refusal gone the next click records and the tool tip is emptied again.
    w.bed.keyCapture.refusal.clear();
    w.clickAt(10);
    EXPECT_EQ(w.field->displayedText(), "Press keys...");
    EXPECT_EQ(w.field->toolTip(), "");
}

TEST(ShortcutFieldViewTest, AnOptionalFieldClearsFromItsRightEdgeAndShowsItsPlaceholder) {
    FieldWindow w;
    w.field->setValues(kPaletteDefault, false, "Not set");

    // x 130 of 140 is near the right edge, where a click clears the binding instead of recording.
    w.clickAt(130);

    EXPECT_EQ(w.writes, std::vector<std::string>{"none"});
    EXPECT_EQ(w.field->displayedText(), "Not set");
    EXPECT_FALSE(w.recording());
}

}  // namespace
}  // namespace quorvel
