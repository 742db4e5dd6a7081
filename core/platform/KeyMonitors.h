#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/Signal.h"

namespace quorvel {

// Modifier bits of a key event, in the stored shortcut form. The adapter maps
// Ctrl to command, Alt to option, Super to control and Shift to shift.
namespace ModifierFlag {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t numericPad = 0x200000;
inline constexpr std::uint64_t function = 0x800000;
// The four bits a shortcut is made of; every other bit is ignored when matching.
inline constexpr std::uint64_t shortcutMask = shift | control | option | command;
}  // namespace ModifierFlag

// One key-down event as the monitors report it.
struct KeyEvent {
    std::uint16_t keyCode = 0;        // the stored key code of the physical key, independent of the layout
    std::uint64_t modifierFlags = 0;  // ModifierFlag bits held when the key went down
    bool isRepeat = false;            // produced by auto-repeat while the key is held
    bool isSynthesized = false;       // posted by our own KeySynthesizer (see marksSynthesizedKeys())
};

// A key with the shortcut modifier bits (ModifierFlag::shortcutMask) held with it.
struct KeyChord {
    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
    auto operator<=>(const KeyChord&) const = default;
};

// Key-down monitors. A global monitor observes key presses made in other
// applications and never consumes them, with one exception: the chords the global
// monitors act on (setGlobalChords), but those the KeySynthesizer posts, are kept from
// the application in front, and reported only while the adapter holds them: a chord
// another program holds is left to it. A local monitor sees the presses made in
// our own windows and may consume them. Local monitors run in the order they were
// added; the first that consumes an event stops it. Handlers run on the main thread
// and may add or remove monitors, their own included, while they run.
//
// An add call answers with a connection that removes the monitor when it is
// destroyed or disconnected; a refused monitor answers with an unconnected one.
// The adapter must outlive every connection it hands out.
class KeyMonitors {
public:
    using GlobalHandler = std::function<void(const KeyEvent&)>;
    // Answers true to consume the event.
    using LocalHandler = std::function<bool(const KeyEvent&)>;

    virtual ~KeyMonitors() = default;

    [[nodiscard]] virtual Connection addGlobalMonitor(GlobalHandler handler) = 0;
    [[nodiscard]] virtual Connection addLocalMonitor(LocalHandler handler) = 0;
    // The chords the global monitors act on, in place of those set before. They are
    // held back from the application in front only while a global monitor is installed.
    virtual void setGlobalChords(std::vector<KeyChord> chords) = 0;

    // True when every key our KeySynthesizer posts arrives marked isSynthesized; false
    // when the adapter cannot tell our keys from the user's.
    virtual bool marksSynthesizedKeys() const = 0;
};

}  // namespace quorvel
