/*
 * Drives a shortcut field through idle, recording and finalizing. A click starts a capture of
 * every key, and each captured key restarts a 10 s idle timer and updates the held modifiers and
 * the last non-modifier key. The release of that key, or of all modifiers, turns them into a
 * KeyboardShortcut that is stored and reported. Starting takes a capture connection, a hold on
 * ShortcutMatchingPause and the idle timer; stopCapture drops all three, and both stopRecording
 * and the destructor call it. Every change of what the field shows emits changed.
 */
#include "shell/ShortcutRecorder.h"

#include <utility>

#include "foundation/LogService.h"
#include "shell/ShortcutMatchingPause.h"

namespace quorvel {
// Ports holds references, so the capture, loop and pause must outlive the recorder.
ShortcutRecorder::ShortcutRecorder(Ports ports, Report report) : ports_(ports), report_(std::move(report)) {}

// Ending a recording here releases the capture, the pause hold and the timer, whose callbacks
// capture this.
ShortcutRecorder::~ShortcutRecorder() { stopCapture(); }

// Replaces the shown values without touching a recording in progress; content() keeps showing
// pressKeys until it ends.
void ShortcutRecorder::update(std::optional<KeyboardShortcut> shortcut, bool isRequired, std::string placeholderText) {
    shortcut_ = std::move(shortcut);
    isRequired_ = isRequired;
    placeholderText_ = std::move(placeholderText);
    changed.emit();
}

ShortcutRecorder::Content ShortcutRecorder::content() const {
    // Finalizing counts too, so a half-pressed combination is never shown.
    if (recordingState_ != RecordingState::idle) return Content::pressKeys;
    return shortcut_ ? Content::shortcut : Content::placeholder;
}

bool ShortcutRecorder::showsClearMark() const {
    return shortcut_ && !isRequired_ && recordingState_ == RecordingState::idle;
}

void ShortcutRecorder::mouseDown(double x, double width) {
    logDebug("DirectEventShortcutView mouseDown", LogCategory::keyboard);
    // Example: in a 200-point field, a click at x = 180 lies in [175, 200] and clears the
    // shortcut, while x = 170 toggles recording. While recording there is no clear band, so any
    // click stops it.
    if (showsClearMark() && x >= width - kClearAreaWidth && x <= width) {
        shortcut_.reset();
        changed.emit();
        if (report_) report_(std::nullopt);
        return;
    }
    if (recordingState_ == RecordingState::idle) {
        startRecording();
    } else {
        stopRecording();
    }
}

void ShortcutRecorder::startRecording() {
    logDebug("DirectEventShortcutView startRecording", LogCategory::keyboard);
    // The state is set before startCapture, which puts it back to idle when the capture is
    // refused, so changed reports the final state.
    recordingState_ = RecordingState::recording;
    resetKeys();
    startCapture();
    changed.emit();
}

void ShortcutRecorder::stopRecording() {
    // This makes it harmless to call on focus loss, hide or close while idle.
    if (recordingState_ == RecordingState::idle) return;
    logDebug("DirectEventShortcutView stopRecording", LogCategory::keyboard);
    recordingState_ = RecordingState::idle;
    resetKeys();
    stopCapture();
    changed.emit();
}

void ShortcutRecorder::resetKeys() {
    modifierKeysDown_.clear();
    pressedModifiers_ = 0;
    pressedKey_.reset();
    keyPressModifiers_ = 0;
}

void ShortcutRecorder::startCapture() {
    logDebug("Starting keyboard grab for system-level key capture", LogCategory::keyboard);
    // The callback captures this; disconnecting capture_ in stopCapture is what stops it.
    KeyCapture::Started started = ports_.capture.start([this](const CapturedKey& key) { handleCapturedKey(key); });
    if (!started.capture.isConnected()) {
        // Showing "Press keys..." without a capture would wait for keys that never come.
        logWarning("Shortcut recording unavailable: " + started.refusal, LogCategory::keyboard);
        toolTip_ = "Shortcut recording unavailable: " + started.refusal;
        recordingState_ = RecordingState::idle;
        return;
    }
    toolTip_.clear();
    capture_ = std::move(started.capture);
    // The hold is taken only after the capture succeeded, so a refused start leaves the program's
    // shortcuts matching.
    matchingPauseHold_ = ports_.matchingPause.hold();
    restartIdleTimer();
    logSuccess("Keyboard grab enabled successfully", LogCategory::keyboard);
}

// Replacing the handle cancels the timer before.
void ShortcutRecorder::restartIdleTimer() {
    // This is called on start and on every captured key, so the 10 s count from the last key, not
    // from the start.
    idleTimer_ = ports_.loop.postAfter(kIdleTimeout, [this] {
        logInfo("Shortcut recording stopped: no key pressed for 10 seconds", LogCategory::keyboard);
        stopRecording();
    });
}

void ShortcutRecorder::stopCapture() {
    // These two are released unconditionally; only the capture's disconnect and its log depend on
    // a connected capture.
    idleTimer_.cancel();
    matchingPauseHold_.disconnect();
    if (!capture_.isConnected()) return;
    capture_.disconnect();
    logDebug("Stopped keyboard grab", LogCategory::keyboard);
}

// Keys are never logged here: they may be anything the user types, passwords included.
void ShortcutRecorder::handleCapturedKey(const CapturedKey& key) {
    // The first completion ends the recording; keys the capture still delivers after it are not ours.
    if (recordingState_ == RecordingState::idle) return;
    // Any key, modifiers and releases included, counts as activity.
    restartIdleTimer();
    // A nonzero modifier marks a modifier key for both kinds; other keys split on down or up.
    if (key.modifier != 0) {
        handleModifierKey(key);
    } else if (key.kind == CapturedKey::Kind::down) {
        handleKeyDown(key.keyCode);
    } else {
        handleKeyUp(key.keyCode);
    }
}

void ShortcutRecorder::handleKeyDown(std::uint16_t keyCode) {
    // Escape alone cancels; with a modifier held, e.g. Shift+Escape, it is recorded like any other
    // key.
    if (keyCode == kEscapeKeyCode && pressedModifiers_ == 0) {
        stopRecording();
        return;
    }
    // A later key before completion replaces the earlier one: the last key pressed wins.
    pressedKey_ = keyCode;
    // The modifiers are taken at key-down, so releasing them before the key still keeps them in
    // the shortcut.
    keyPressModifiers_ = pressedModifiers_;
    recordingState_ = RecordingState::finalizing;
}

void ShortcutRecorder::handleKeyUp(std::uint16_t keyCode) {
    if (recordingState_ == RecordingState::finalizing && pressedKey_ == keyCode) {
        completeRecording("Completed shortcut on key release: ");
    }
}

void ShortcutRecorder::handleModifierKey(const CapturedKey& key) {
    if (key.kind == CapturedKey::Kind::down) {
        // Keyed by key code, so two keys setting one modifier are tracked apart: releasing one
        // while the other is held keeps the modifier.
        modifierKeysDown_[key.keyCode] = key.modifier;
    } else {
        modifierKeysDown_.erase(key.keyCode);
    }
    pressedModifiers_ = 0;
    // Recomputed from the map rather than toggled, so a repeated down or an up without a down
    // leaves no stale bit.
    for (const auto& [keyCode, modifier] : modifierKeysDown_) pressedModifiers_ |= modifier;
    // Example: Cmd held, A down (finalizing, keyPressModifiers_ = Cmd), then Cmd released with A
    // still down: modifiers reach 0 and Cmd+A completes before A is released.
    if (recordingState_ == RecordingState::finalizing && pressedModifiers_ == 0 && pressedKey_) {
        completeRecording("Completed shortcut on modifier release: ");
    }
}

void ShortcutRecorder::completeRecording(const char* how) {
    // Built before stopRecording, which resets pressedKey_ and keyPressModifiers_.
    const KeyboardShortcut recorded(*pressedKey_, keyPressModifiers_);
    logInfo(how + recorded.displayString(), LogCategory::keyboard);
    stopRecording();
    // Set after stopRecording, so the final changed carries the new shortcut.
    shortcut_ = recorded;
    changed.emit();
    if (report_) report_(recorded);
}

}  // namespace quorvel
