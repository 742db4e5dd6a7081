/*
 * Tests ShortcutRecorder, the field that records a keyboard shortcut. A Field bundles the recorder
 * with a fake key capture, a test loop and a ShortcutMatchingPause. It keeps each binding the
 * recorder reports as its label, or "none" when the shortcut is cleared. Steps such as click,
 * press, release, focus loss and wait drive the field, and the loop runs until idle after each
 * one. The tests check the reports, the end state, that the capture and the pause last exactly as
 * long as the recording, the tooltip after a refused capture, the clear band on the field's right
 * edge, what the field shows, and what gets logged.
 */
#include "shell/ShortcutRecorder.h"

#include <gtest/gtest.h>

#include <map>

#include "fakes/FakeKeyCapture.h"
#include "fakes/TestEnvironment.h"
#include "shell/ShortcutMatchingPause.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Key codes as the fake capture receives them. The modifier keys among them become modifiers
// through the capture's modifierKeys map.
constexpr std::uint16_t kKeyA = 0, kKey3 = 20, kKey4 = 21, kKeyK = 40, kKeyL = 37, kEscape = 53, kRightCommand = 54,
                        kCommand = 55, kShift = 56, kCapsLock = 57, kOption = 58, kControl = 59;

// One thing the user does to the field.
struct Step {
    enum class Kind { click, press, release, loseFocus, wait };
    Kind kind;
    std::uint16_t key = 0;
    Milliseconds duration{0};
};
Step click() { return {Step::Kind::click}; }
Step press(std::uint16_t key) { return {Step::Kind::press, key}; }
Step release(std::uint16_t key) { return {Step::Kind::release, key}; }
Step loseFocus() { return {Step::Kind::loseFocus}; }
Step wait(Milliseconds duration) { return {Step::Kind::wait, 0, duration}; }

// Expected labels come from the same displayString that builds the reports, so the tests hard-code
// no key glyphs.
std::string label(std::uint16_t keyCode, std::uint64_t modifiers) {
    return KeyboardShortcut(keyCode, modifiers).displayString();
}

// The field width passed to mouseDown. It is needed because the clear band is measured from the
// right edge.
constexpr double kFieldWidth = 140;

// A field with its ports; every report of the binding is kept as the shortcut's label.
struct Field {
    // A non-empty refusal makes the fake capture refuse to start, with that text as its reason.
    explicit Field(std::string refusal = "") { capture.refusal = std::move(refusal); }

    void perform(const Step& step) {
        switch (step.kind) {
            // x = 10 lies far left of the clear band, so a click here starts or stops recording
            // and never clears.
            case Step::Kind::click: recorder.mouseDown(10, kFieldWidth); break;
            case Step::Kind::press: capture.press(step.key); break;
            case Step::Kind::release: capture.release(step.key); break;
            // Losing focus is modeled as the call the field makes on it.
            case Step::Kind::loseFocus: recorder.stopRecording(); break;
            case Step::Kind::wait: env.loop.advance(step.duration); break;
        }
        // Runs posted work after each step so that every step sees the state the previous one
        // left.
        env.loop.runUntilIdle();
    }

    TestEnvironment env;
    FakeKeyCapture capture;
    ShortcutMatchingPause pause;
    std::vector<std::string> reports;
    ShortcutRecorder recorder{{capture, env.loop, pause}, [this](const std::optional<KeyboardShortcut>& shortcut) {
                                  reports.push_back(shortcut ? shortcut->displayString() : "none");
                              }};
};

TEST(ShortcutRecorderTest, EventSequencesThroughTheCapture) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> reports;
        // A case that leaves endState unset expects the recorder to be idle again.
        RecordingState endState = RecordingState::idle;
        std::string refusal = "";
    };
    const std::uint64_t command = kCommandModifier, shift = kShiftModifier;
    const Case cases[] = {
        {"record on key release",
         {click(), press(kCommand), press(kShift), press(kKeyK), release(kKeyK)},
         {label(kKeyK, command | shift)}},
        {"complete on release of all modifiers",
         {click(), press(kCommand), press(kKeyK), release(kCommand)},
         {label(kKeyK, command)}},
        {"a key without modifiers completes on its release",
         {click(), press(kKeyA), release(kKeyA)},
         {label(kKeyA, 0)}},
        {"Escape alone cancels", {click(), press(kEscape), release(kEscape)}, {}},
        {"Escape with a modifier is recorded",
         {click(), press(kCommand), press(kEscape), release(kEscape)},
         {label(kEscape, command)}},
        {"modifiers alone are never recorded",
         {click(), press(kCommand), press(kOption), release(kOption), release(kCommand)},
         {},
         RecordingState::recording},
        {"the last key wins",
         {click(), press(kCommand), press(kKeyK), press(kKeyL), release(kKeyK), release(kKeyL)},
         {label(kKeyL, command)}},
        {"one of two held keys of a modifier still counts",
         {click(), press(kCommand), press(kRightCommand), release(kCommand), press(kKeyK), release(kKeyK)},
         {label(kKeyK, command)}},
        {"the first completion ends the recording",
         {click(), press(kShift), press(kCommand), press(kKeyK), release(kKeyK), release(kCommand), release(kShift)},
         {label(kKeyK, command | shift)}},
        {"a refused capture goes back to idle",
         {click(), press(kCommand), press(kKeyK), release(kKeyK)},
         {},
         RecordingState::idle,
         "another application is holding the keyboard"},
        {"focus lost ends the recording", {click(), press(kCommand), loseFocus(), press(kKeyK), release(kKeyK)}, {}},
        {"a click while recording ends it", {click(), press(kKeyK), click(), release(kKeyK)}, {}},
        {"ten seconds without a key end it", {click(), wait(10s), press(kKeyK), release(kKeyK)}, {}},
        {"each key gives ten more seconds",
         {click(), wait(9s), press(kCommand), wait(9s), press(kKeyK)},
         {},
         RecordingState::finalizing},
    };
    // A fresh Field per case, so no capture, pause or timer carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field(c.refusal);
        for (const Step& step : c.steps) field.perform(step);
        EXPECT_EQ(field.reports, c.reports);
        EXPECT_EQ(field.recorder.recordingState(), c.endState);
        // The grab and the pause of our own shortcuts last exactly as long as the recording.
        const bool recording = c.endState != RecordingState::idle;
        EXPECT_EQ(field.capture.isCapturing(), recording);
        EXPECT_EQ(field.pause.isPaused(), recording);
        // With no refusal the tooltip stays empty. A refusal shows "Shortcut recording
        // unavailable: " plus the reason and is logged once.
        if (c.refusal.empty()) {
            EXPECT_EQ(field.recorder.toolTip(), "");
        } else {
            EXPECT_EQ(field.recorder.toolTip(), "Shortcut recording unavailable: " + c.refusal);
            EXPECT_EQ(field.env.logEntriesContaining(c.refusal).size(), 1u);
        }
    }
}

// A key is the modifier the keyboard map makes it, wherever it lies: the chord is recorded
// as the modifier state it sets will be matched.
TEST(ShortcutRecorderTest, EachModifierKeyCountsAsTheModifierTheKeyboardMapMakesIt) {
    struct Case {
        const char* name;
        // Maps a key code to the modifier bits the fake capture reports for it. A key mapped to 0
        // is a plain key.
        std::map<std::uint16_t, std::uint64_t> movedKeys;
        std::vector<std::uint16_t> keys;
        std::string recorded;
    };
    // In the first case Caps Lock sets the command bit, so Caps Lock, Option, 3 records as
    // Command-Option-3. In the second case the Option key sets control. In the third case Option
    // is plain, so it becomes the recorded key under Command.
    const Case cases[] = {
        {"Caps Lock as Ctrl",
         {{kCapsLock, kCommandModifier}},
         {kCapsLock, kOption, kKey3},
         label(kKey3, kCommandModifier | kOptionModifier)},
        {"Alt and Super swapped",
         {{kOption, kControlModifier}, {kControl, kOptionModifier}},
         {kOption, kKey4},
         label(kKey4, kControlModifier)},
        {"a modifier key that is a plain key", {{kOption, 0}}, {kCommand, kOption}, label(kOption, kCommandModifier)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        for (const auto& [key, modifier] : c.movedKeys) field.capture.modifierKeys[key] = modifier;
        field.perform(click());
        for (const std::uint16_t key : c.keys) field.perform(press(key));
        // Releasing the last key pressed completes the chord.
        field.perform(release(c.keys.back()));
        EXPECT_EQ(field.reports, std::vector<std::string>{c.recorded});
    }
}

TEST(ShortcutRecorderTest, ClickGeometry) {
    struct Case {
        const char* name;
        bool hasShortcut;
        bool isRequired;
        bool recording;
        double x;
        std::vector<std::string> reports;
        RecordingState stateAfter;
    };
    // The clear band is the rightmost 25 points. With a width of 140, x = 115 still clears and x =
    // 114 starts recording. There is no band when the shortcut is required or absent, and while
    // recording, any click stops.
    const Case cases[] = {
        {"in the clear band", true, false, false, 130, {"none"}, RecordingState::idle},
        {"on the band's left edge", true, false, false, kFieldWidth - 25, {"none"}, RecordingState::idle},
        {"left of the band", true, false, false, kFieldWidth - 26, {}, RecordingState::recording},
        {"required: no band", true, true, false, 130, {}, RecordingState::recording},
        {"no shortcut: no band", false, false, false, 130, {}, RecordingState::recording},
        {"recording: the band stops it", true, false, true, 130, {}, RecordingState::idle},
        {"recording, required: a click stops it", true, true, true, 10, {}, RecordingState::idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        std::optional<KeyboardShortcut> shortcut;
        if (c.hasShortcut) shortcut = KeyboardShortcut(kKeyK, kCommandModifier);
        field.recorder.update(shortcut, c.isRequired, "\u2013");
        if (c.recording) field.recorder.startRecording();
        // The clear mark shows only for an optional shortcut that is set and not being recorded.
        EXPECT_EQ(field.recorder.showsClearMark(), c.hasShortcut && !c.isRequired && !c.recording);

        field.recorder.mouseDown(c.x, kFieldWidth);

        EXPECT_EQ(field.reports, c.reports);
        EXPECT_EQ(field.recorder.recordingState(), c.stateAfter);
        // The shortcut survives every click except one that cleared it, which is reported as
        // "none".
        EXPECT_EQ(field.recorder.shortcut().has_value(), c.hasShortcut && c.reports.empty());
        EXPECT_EQ(field.capture.isCapturing(), c.stateAfter != RecordingState::idle);
    }
}

TEST(ShortcutRecorderTest, WhatTheFieldShows) {
    Field field;
    // No shortcut shows the placeholder, a set shortcut shows itself, and recording shows the
    // prompt to press keys.
    EXPECT_EQ(field.recorder.content(), ShortcutRecorder::Content::placeholder);
    field.recorder.update(KeyboardShortcut(kKeyK, kCommandModifier), true, "\u2013");
    EXPECT_EQ(field.recorder.content(), ShortcutRecorder::Content::shortcut);
    field.perform(click());
    EXPECT_EQ(field.recorder.content(), ShortcutRecorder::Content::pressKeys);
}

// The capture sees every key typed anywhere while it runs, passwords included.
TEST(ShortcutRecorderTest, OnlyTheFinishedCombinationIsLogged) {
    Field field;
    // A, L and the modifiers pass through the capture, but only the completed Command-Shift-K
    // appears in the keyboard log.
    for (const Step& step : {click(), press(kKeyA), press(kShift), press(kCommand), press(kKeyL), press(kKeyK),
                             release(kKeyL), release(kKeyK)}) {
        field.perform(step);
    }
    std::vector<std::string> messages;
    for (const LogEntry& entry : field.env.logEntriesContaining("")) {
        // Keeps only keyboard-category entries, in the order they were logged.
        if (entry.category == rawValue(LogCategory::keyboard)) messages.push_back(entry.message);
    }
    const std::vector<std::string> expected = {
        "DirectEventShortcutView mouseDown",
        "DirectEventShortcutView startRecording",
        "Starting keyboard grab for system-level key capture",
        "Keyboard grab enabled successfully",
        "Completed shortcut on key release: " + label(kKeyK, kCommandModifier | kShiftModifier),
        "DirectEventShortcutView stopRecording",
        "Stopped keyboard grab",
    };
    EXPECT_EQ(messages, expected);
}

TEST(ShortcutRecorderTest, DestroyingTheFieldWhileRecordingReleasesTheCapture) {
    TestEnvironment env;
    FakeKeyCapture capture;
    ShortcutMatchingPause pause;
    {
        // A recorder with no callback. Leaving the scope destroys it while it is still recording.
        ShortcutRecorder recorder{{capture, env.loop, pause}, nullptr};
        recorder.startRecording();
        ASSERT_TRUE(capture.isCapturing());
    }
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_FALSE(pause.isPaused());
    // Its timer went with it.
    env.loop.advance(ShortcutRecorder::kIdleTimeout);
}

// The first click is refused and leaves a tooltip. Once the capture accepts again, the next click
// records and the old reason is cleared.
TEST(ShortcutRecorderTest, ARecordingThatStartsAfterARefusalClearsTheReason) {
    Field field("no X server");
    field.perform(click());
    ASSERT_FALSE(field.recorder.toolTip().empty());

    field.capture.refusal.clear();
    field.perform(click());

    EXPECT_EQ(field.recorder.recordingState(), RecordingState::recording);
    EXPECT_EQ(field.recorder.toolTip(), "");
}

}  // namespace
}  // namespace quorvel
