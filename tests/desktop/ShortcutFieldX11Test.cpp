/*
 * Checks on a real X11 display that a shortcut field recording through X11KeyCapture releases its
 * keyboard grab, whatever ends the recording. FieldWindow builds the field in a shown window of
 * its own, and each case clicks it to start recording and checks that the keyboard is grabbed. The
 * case then ends the recording one of five ways and waits up to five seconds for a free keyboard
 * and an idle recorder. The TargetEditor started in SetUp is the other application some cases
 * activate.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "X11KeyCapture.h"
#include "e2e/E2eHarness.h"
#include "fakes/TestEnvironment.h"
#include "foundation/ShortcutLabel.h"
#include "settings/ShortcutFieldView.h"
#include "shell/ShortcutMatchingPause.h"

namespace quorvel {
namespace {

using e2e::keyboardIsFree;
using e2e::TargetEditor;
using e2e::xdotool;
using namespace std::chrono_literals;

// A shortcut field in a window of its own, recording through the real keyboard grab.
struct FieldWindow {
    FieldWindow() {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(field);
        field->setFixedSize(140, 22);
        window->setWindowTitle("Shortcut field");
        window->show();
        window->activateWindow();
    }
    // field is a QPointer, which becomes null when the widget is deleted, so after the destroyed
    // case this answers false without touching the freed field.
    bool recording() const { return field && field->recorder().recordingState() != RecordingState::idle; }

    TestEnvironment env;
    ShortcutMatchingPause pause;
    X11KeyCapture capture;
    std::vector<std::string> writes;
    // Declared after capture, pause and env, so the window, and the field as its child, are
    // destroyed before the objects the field was given.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Each reported shortcut is dereferenced and stored as its label, so the typed case expects
    // one label.
    QPointer<ShortcutFieldView> field = new ShortcutFieldView(
        {capture, env.loop, pause},
        [this](const std::optional<KeyboardShortcut>& shortcut) { writes.push_back(shortcutLabel(*shortcut)); },
        window.get());
};

class ShortcutFieldX11Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(editor.start()); }

    TargetEditor editor;
};

// A grab left behind would lock the keyboard of the whole desktop.
TEST_F(ShortcutFieldX11Test, NoGrabIsLeftWhicheverWayTheFieldStopsRecording) {
    struct Exit {
        const char* name;
        std::function<void(FieldWindow&, TargetEditor&)> end;
    };
    const Exit exits[] = {
        {"a combination is typed",
         [](FieldWindow& w, TargetEditor&) {
             xdotool({"key", "ctrl+alt+p"});
             ASSERT_TRUE(waitUntil([&] { return !w.writes.empty(); }, 5s));
             EXPECT_EQ(w.writes, std::vector<std::string>{"Ctrl+Alt+P"});
         }},
        {"another application is activated", [](FieldWindow&, TargetEditor& editor) { editor.focus(); }},
        {"the window is minimised", [](FieldWindow& w, TargetEditor&) { w.window->showMinimized(); }},
        {"the window is closed", [](FieldWindow& w, TargetEditor&) { w.window->close(); }},
        {"the field is destroyed", [](FieldWindow& w, TargetEditor&) { delete w.field; }},
    };
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.name);
        // A new window for each case, so each exit starts from a fresh recording.
        FieldWindow w;
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        QTest::mouseClick(w.field, Qt::LeftButton);
        ASSERT_TRUE(w.recording()) << w.field->toolTip().toStdString();
        // A busy keyboard shows the grab is held before the exit is tried.
        EXPECT_FALSE(keyboardIsFree());

        exit.end(w, editor);

        EXPECT_TRUE(waitUntil([&] { return keyboardIsFree() && !w.recording(); }, 5s));
    }
}

}  // namespace
}  // namespace quorvel
