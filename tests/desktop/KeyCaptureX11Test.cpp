#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "X11Display.h"
#include "X11KeyCapture.h"
#include "X11KeyMonitors.h"
#include "X11SynthesizedKeys.h"
#include "e2e/E2eHarness.h"
#include "fakes/FakeMainLoop.h"
#include "fakes/TestEnvironment.h"
#include "shell/ShortcutMatchingPause.h"
#include "shell/ShortcutRecorder.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace quorvel {
namespace {

using e2e::keyboardIsFree;
using e2e::TargetEditor;
using e2e::xdotool;
using namespace std::chrono_literals;

// Stored key codes of the physical keys these tests press.
constexpr std::uint16_t kKey1 = 18, kKeyK = 40, kKeyP = 35, kLeftShift = 56;

std::string describe(const std::vector<CapturedKey>& keys) {
    std::string text;
    for (const CapturedKey& key : keys) {
        text += (key.kind == CapturedKey::Kind::down ? "down " : "up ") + std::to_string(key.keyCode) + "; ";
    }
    return text;
}

bool sameKeys(const std::vector<CapturedKey>& a, const std::vector<CapturedKey>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].keyCode != b[i].keyCode) return false;
    }
    return true;
}

class KeyCaptureX11Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(editor.start());
        ASSERT_TRUE(editor.focus());
    }

    TargetEditor editor;
};

TEST_F(KeyCaptureX11Test, WhileItRunsEveryKeyComesHereByPhysicalKeyAndToNoOtherApplication) {
    X11KeyCapture capture;
    std::vector<CapturedKey> keys;
    KeyCapture::Started started = capture.start([&](const CapturedKey& key) { keys.push_back(key); });
    ASSERT_TRUE(started.capture.isConnected()) << started.refusal;
    EXPECT_FALSE(keyboardIsFree());

    xdotool({"key", "shift+1"});
    ASSERT_TRUE(waitUntil([&] { return keys.size() >= 4; }, 5s));
    // xdotool lets go of the modifier first.
    const std::vector<CapturedKey> expected = {{CapturedKey::Kind::down, kLeftShift},
                                               {CapturedKey::Kind::down, kKey1},
                                               {CapturedKey::Kind::up, kLeftShift},
                                               {CapturedKey::Kind::up, kKey1}};
    EXPECT_TRUE(sameKeys(keys, expected)) << describe(keys);

    started.capture.disconnect();
    EXPECT_TRUE(keyboardIsFree());
    xdotool({"key", "k"});
    ASSERT_TRUE(waitUntil([&] { return !editor.keyLog().filter("scancode=45").isEmpty(); }, 5s));
    EXPECT_TRUE(editor.keyLog().filter("scancode=10").isEmpty()) << "the captured keys never reached the editor";
    EXPECT_EQ(keys.size(), 4u) << "nothing arrives after the capture ended";
}

TEST_F(KeyCaptureX11Test, ACaptureRefusedByTheServerSaysWhy) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(other, False);

    X11KeyCapture capture;
    KeyCapture::Started started = capture.start([](const CapturedKey&) {});

    EXPECT_FALSE(started.capture.isConnected());
    EXPECT_EQ(started.refusal, "another application is holding the keyboard");
    XCloseDisplay(other);
    EXPECT_TRUE(keyboardIsFree());
}

// A grab left behind would lock the keyboard of the whole desktop.
TEST_F(KeyCaptureX11Test, NoGrabIsLeftWhicheverWayARecordingEnds) {
    struct Recording {
        TestEnvironment env;
        ShortcutMatchingPause pause;
        X11KeyCapture capture;
        std::vector<std::string> reports;
        std::unique_ptr<ShortcutRecorder> recorder = std::make_unique<ShortcutRecorder>(
            ShortcutRecorder::Ports{capture, env.loop, pause},
            [this](const std::optional<KeyboardShortcut>& shortcut) { reports.push_back(shortcut->displayString()); });
    };
    struct Exit {
        const char* name;
        std::function<void(Recording&)> end;
    };
    const Exit exits[] = {
        {"completed",
         [](Recording& r) {
             xdotool({"key", "ctrl+k"});
             ASSERT_TRUE(waitUntil([&] { return !r.reports.empty(); }, 5s));
             EXPECT_EQ(r.reports.front(), KeyboardShortcut(kKeyK, kCommandModifier).displayString());
         }},
        {"Escape",
         [](Recording& r) {
             xdotool({"key", "Escape"});
             ASSERT_TRUE(waitUntil([&] { return r.recorder->recordingState() == RecordingState::idle; }, 5s));
         }},
        {"clicked again", [](Recording& r) { r.recorder->mouseDown(10, 140); }},
        {"focus lost, hidden or closed", [](Recording& r) { r.recorder->stopRecording(); }},
        {"ten seconds without a key", [](Recording& r) { r.env.loop.advance(ShortcutRecorder::kIdleTimeout); }},
        {"field destroyed", [](Recording& r) { r.recorder.reset(); }},
    };
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.name);
        Recording recording;
        recording.recorder->mouseDown(10, 140);
        ASSERT_EQ(recording.recorder->recordingState(), RecordingState::recording) << recording.recorder->toolTip();
        EXPECT_FALSE(keyboardIsFree());

        exit.end(recording);

        EXPECT_TRUE(keyboardIsFree());
        if (recording.recorder) {
            EXPECT_EQ(recording.recorder->recordingState(), RecordingState::idle);
        }
    }
}

// A chord is recorded as it will be matched: each key counts as the modifier the keyboard
// map makes it (an XKB option may move Ctrl, Alt or Super to another key), a key that sets
// only another modifier (Caps Lock, AltGr) is left out, and the key left of Z is a key.
TEST_F(KeyCaptureX11Test, TheRecorderTakesEachKeyAsTheKeyboardMapHasItAndAsTheChordIsMatched) {
    constexpr unsigned int kLeftCtrl = 37, kCapsLock = 66, kLeftAlt = 64, kRightAlt = 108, kLeftSuper = 133, kP = 33,
                           k3 = 12, k4 = 13, kLessGreater = 94;
    constexpr std::uint16_t kKey3 = 20, kKey4 = 21, kKeyLessGreater = 10;
    struct Case {
        const char* layout;
        const char* options;
        std::vector<unsigned int> keycodes;
        KeyboardShortcut recorded;
    };
    const Case cases[] = {
        {"us", "", {kRightAlt, kP}, KeyboardShortcut(kKeyP, kOptionModifier)},
        {"de", "", {kRightAlt, kP}, KeyboardShortcut(kKeyP, 0)},
        {"de", "", {kLeftSuper, kRightAlt, kP}, KeyboardShortcut(kKeyP, kControlModifier)},
        {"us", "", {kCapsLock, kLeftAlt, k3}, KeyboardShortcut(kKey3, kOptionModifier)},
        {"us", "ctrl:swapcaps", {kCapsLock, kLeftAlt, k3}, KeyboardShortcut(kKey3, kCommandModifier | kOptionModifier)},
        {"us", "ctrl:swapcaps", {kLeftCtrl, kLeftAlt, k3}, KeyboardShortcut(kKey3, kOptionModifier)},
        {"us", "altwin:swap_alt_win", {kLeftAlt, k4}, KeyboardShortcut(kKey4, kControlModifier)},
        {"us", "altwin:swap_alt_win", {kLeftSuper, k4}, KeyboardShortcut(kKey4, kOptionModifier)},
        {"de", "", {kLeftCtrl, kLessGreater}, KeyboardShortcut(kKeyLessGreater, kCommandModifier)},
    };
    TestEnvironment env;
    ShortcutMatchingPause pause;
    X11KeyCapture capture;
    X11SynthesizedKeys synthesized;
    FakeMainLoop loop;
    X11KeyMonitors monitors{synthesized, loop};
    const X11Display display;
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.layout) + " " + each.options + ", " + each.recorded.displayString());
        const e2e::KeyboardLayout layout(each.layout, each.options);
        std::optional<KeyboardShortcut> recorded;
        ShortcutRecorder recorder({capture, env.loop, pause},
                                  [&](const std::optional<KeyboardShortcut>& shortcut) { recorded = shortcut; });
        recorder.startRecording();
        ASSERT_EQ(recorder.recordingState(), RecordingState::recording) << recorder.toolTip();

        e2e::pressKeycodes(each.keycodes);
        ASSERT_TRUE(waitUntil([&] { return recorded.has_value(); }, 5s));
        EXPECT_EQ(recorded->displayString(), each.recorded.displayString());

        std::optional<KeyChord> matched;
        const Connection global = monitors.addGlobalMonitor([&](const KeyEvent& event) {
            if (event.keyCode == each.recorded.keyCode())
                matched = KeyChord{event.keyCode, event.modifierFlags & ModifierFlag::shortcutMask};
        });
        e2e::pressKeycodes(each.keycodes);
        ASSERT_TRUE(waitUntil([&] { return matched.has_value(); }, 5s));
        EXPECT_EQ(matched->modifierFlags, recorded->modifierFlags());
        // A Caps Lock key pressed above locked the capitals.
        XkbLockModifiers(display.get(), XkbUseCoreKbd, LockMask, 0);
        XSync(display.get(), False);
    }
}

}  // namespace
}  // namespace quorvel
