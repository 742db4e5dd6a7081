#include "X11ChordGrabs.h"

#include <optional>

#include "X11Display.h"
#include "X11KeyMap.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/LogService.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace quorvel {

namespace {

void logRefusal(const KeyChord& chord) {
    logWarning("Another program holds the shortcut " +
                   KeyboardShortcut(chord.keyCode, chord.modifierFlags).displayString() +
                   ": the application in front may read it as typed text",
               LogCategory::keyboard);
}

}  // namespace

void X11ChordGrabs::set(const std::set<KeyChord>& chords) {
    Display* x = display_.get();
    const Window root = DefaultRootWindow(x);
    const std::uint32_t numLock = XkbKeysymToModifiers(x, XK_Num_Lock);
    std::map<KeyChord, std::set<Grab>> wanted;
    for (const KeyChord& chord : chords) {
        const std::optional<std::uint32_t> keycode = X11KeyMap::x11Keycode(chord.keyCode);
        if (!keycode) continue;
        const std::uint32_t modifiers = X11KeyMap::x11State(chord.modifierFlags);
        for (const std::uint32_t locks : {0u, std::uint32_t{LockMask}, numLock, LockMask | numLock}) {
            wanted[chord].insert({*keycode, modifiers | locks});
        }
    }

    for (auto held = grabs_.begin(); held != grabs_.end();) {
        const auto kept = wanted.find(held->first);
        if (kept != wanted.end() && kept->second == held->second) {
            ++held;
            continue;
        }
        for (const auto& [keycode, modifiers] : held->second) XUngrabKey(x, static_cast<int>(keycode), modifiers, root);
        held = grabs_.erase(held);
    }
    for (const auto& [chord, grabs] : wanted) {
        if (grabs_.contains(chord)) continue;
        const bool granted = display_.checked([&] {
            for (const auto& [keycode, modifiers] : grabs) {
                XGrabKey(x, static_cast<int>(keycode), modifiers, root, False, GrabModeAsync, GrabModeAsync);
            }
        });
        if (!granted) logRefusal(chord);
        grabs_.emplace(chord, grabs);
    }
    XFlush(x);
}

void X11ChordGrabs::releaseKeyboard() const {
    XUngrabKeyboard(display_.get(), CurrentTime);
    XSync(display_.get(), False);
}

}  // namespace quorvel
