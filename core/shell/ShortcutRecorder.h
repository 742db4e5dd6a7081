#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "common/Signal.h"
#include "foundation/KeyboardShortcut.h"
#include "platform/KeyCapture.h"
#include "platform/MainLoop.h"

namespace quorvel {

class ShortcutMatchingPause;

enum class RecordingState {
    idle,        // not recording
    recording,   // the capture runs, no key pressed yet
    finalizing,  // a key is down: the combination completes on its release or on the release of all modifiers
};

// The logic of the shortcut field (ShortcutFieldView): a click starts recording, the
// keys of the user's session are captured, and the combination pressed is reported
// through the field's binding. The field stores nothing itself.
//
// Every key goes to the capture while recording, so the recording must end whenever
// the field can no longer be seen or typed into: on Escape, a click, focus loss, hide,
// close, destruction and after 10 s without a key. Ending it always releases the
// capture and the pause of the program's own shortcuts. Only the finished combination
// is logged, never the other keys typed meanwhile. Main thread only.
class ShortcutRecorder {
public:
    static constexpr Milliseconds kIdleTimeout{10'000};
    // The band at the right edge where a click clears the shortcut, in points.
    static constexpr double kClearAreaWidth = 25.0;
    static constexpr std::uint16_t kEscapeKeyCode = 53;

    // What the field shows: "Press keys...", the shortcut, or the placeholder text.
    enum class Content { pressKeys, shortcut, placeholder };

    struct Ports {
        KeyCapture& capture;
        MainLoop& loop;
        ShortcutMatchingPause& matchingPause;
    };
    // The binding's setter: a recorded shortcut, or none when the user cleared it.
    using Report = std::function<void(const std::optional<KeyboardShortcut>&)>;

    ShortcutRecorder(Ports ports, Report report);
    ~ShortcutRecorder();
    ShortcutRecorder(const ShortcutRecorder&) = delete;
    ShortcutRecorder& operator=(const ShortcutRecorder&) = delete;

    // The embedding page's current values, copied after creation and after each of its
    // changes; a value its binding refused is replaced by the stored one here.
    void update(std::optional<KeyboardShortcut> shortcut, bool isRequired, std::string placeholderText);

    const std::optional<KeyboardShortcut>& shortcut() const { return shortcut_; }
    bool isRequired() const { return isRequired_; }
    const std::string& placeholderText() const { return placeholderText_; }
    RecordingState recordingState() const { return recordingState_; }
    Content content() const;
    // The "✕" at the right edge: a shortcut that may be cleared, while idle.
    bool showsClearMark() const;
    // Why the last recording could not start; empty after one that did.
    const std::string& toolTip() const { return toolTip_; }

    // A click at `x` in a field `width` points wide.
    void mouseDown(double x, double width);
    void startRecording();
    // Ends a recording without a new shortcut; nothing while idle. The field calls it
    // when it loses the focus, is hidden or closed.
    void stopRecording();

    // After every change of what the field shows.
    Signal<> changed;

private:
    void startCapture();
    void stopCapture();
    void restartIdleTimer();
    void resetKeys();
    void handleCapturedKey(const CapturedKey& key);
    void handleKeyDown(std::uint16_t keyCode);
    void handleKeyUp(std::uint16_t keyCode);
    void handleModifierKey(const CapturedKey& key);
    void completeRecording(const char* how);

    Ports ports_;
    Report report_;
    std::optional<KeyboardShortcut> shortcut_;
    bool isRequired_ = false;
    std::string placeholderText_ = "\u2013";
    RecordingState recordingState_ = RecordingState::idle;
    // The modifier keys held, with the modifier each sets.
    std::map<std::uint16_t, std::uint64_t> modifierKeysDown_;
    std::uint64_t pressedModifiers_ = 0;
    std::optional<std::uint16_t> pressedKey_;
    std::uint64_t keyPressModifiers_ = 0;
    std::string toolTip_;
    Connection capture_;
    Connection matchingPauseHold_;
    TimerHandle idleTimer_;
};

}  // namespace quorvel
