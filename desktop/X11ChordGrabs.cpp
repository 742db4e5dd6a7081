/*
 * Keeps the server's passive key grabs in step with a set of chords. set turns each chord into
 * keycode and modifier pairs. It releases held chords whose pairs changed, forgets refusals no
 * longer wanted, and tries the chords still unsettled. Each chord that set keeps ends up in
 * granted_ or refused_. A repeating main-loop timer retries refused_ until it is empty, and
 * saidRefused_ limits the log to one line per refusal and per later grant.
 */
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

std::string nameOf(const KeyChord& chord) {
    return KeyboardShortcut(chord.keyCode, chord.modifierFlags).displayString();
}

// Every combination of the given modifier bits, none of them included.
std::set<std::uint32_t> combinationsOf(std::uint32_t modifiers) {
    std::set<std::uint32_t> combinations;
    // Walks every subset from the full mask down to zero. With 0b101 it inserts 0b101, 0b100,
    // 0b001 and 0b000, and it stops only after inserting zero.
    for (std::uint32_t subset = modifiers;; subset = (subset - 1) & modifiers) {
        combinations.insert(subset);
        if (subset == 0) return combinations;
    }
}

}  // namespace

void X11ChordGrabs::set(const std::set<KeyChord>& chords) {
    Display* x = display_.get();
    // A keysym bound to no modifier gives 0, so an unbound Num Lock or AltGr adds no bit.
    const std::uint32_t ignored =
        LockMask | XkbKeysymToModifiers(x, XK_Num_Lock) | XkbKeysymToModifiers(x, XK_ISO_Level3_Shift);
    ChordGrabs wanted;
    for (const KeyChord& chord : chords) {
        const std::optional<std::uint32_t> keycode = X11KeyMap::x11Keycode(chord.keyCode);
        // A key with no X11 keycode is neither granted nor refused, so covers is false for it.
        if (!keycode) continue;
        const std::uint32_t modifiers = X11KeyMap::x11State(chord.modifierFlags);
        // If the three ignored modifiers sit on three distinct bits, each chord gets eight grabs.
        for (const std::uint32_t extra : combinationsOf(ignored)) wanted[chord].insert({*keycode, modifiers | extra});
    }

    for (auto held = granted_.begin(); held != granted_.end();) {
        const auto kept = wanted.find(held->first);
        // A chord with the same pairs keeps its grab untouched. A chord that left the set or
        // changed its pairs is ungrabbed here, and if still wanted it is tried again below.
        if (kept != wanted.end() && kept->second == held->second) {
            ++held;
            continue;
        }
        ungrab(held->second);
        held = granted_.erase(held);
    }
    // A refused chord holds no grab, so forgetting it sends no request; a changed chord is dropped
    // so it gets a fresh attempt.
    std::erase_if(refused_, [&](const auto& refused) {
        const auto kept = wanted.find(refused.first);
        return kept == wanted.end() || kept->second != refused.second;
    });
    for (const auto& [chord, grabs] : wanted) {
        // Chords kept by the two passes above are skipped; every other wanted chord gets an
        // attempt now.
        if (granted_.contains(chord) || refused_.contains(chord)) continue;
        if (grab(grabs)) {
            grant(chord, grabs);
        } else {
            refuse(chord, grabs);
        }
    }
    // Sends the ungrab requests, which nothing here waits for; grab already synced through
    // checked.
    XFlush(x);
    scheduleRetry();
}

// The shortcut table is set again whenever the monitors are: a refusal is said once, until
// the chord is granted.
void X11ChordGrabs::grant(const KeyChord& chord, std::set<Grab> grabs) {
    // erase returns 1 only for a chord the log called refused, so a chord granted at its first
    // attempt logs nothing.
    if (saidRefused_.erase(chord) > 0) {
        logInfo("The shortcut " + nameOf(chord) + " is free again: Quorvel acts on it from now on",
                LogCategory::keyboard);
    }
    granted_.emplace(chord, std::move(grabs));
}

void X11ChordGrabs::refuse(const KeyChord& chord, std::set<Grab> grabs) {
    // insert reports false for a chord already named, which keeps the warning to one.
    if (saidRefused_.insert(chord).second) {
        logWarning("Another program holds the shortcut " + nameOf(chord) +
                       ": Quorvel does nothing on it until that program lets go of it",
                   LogCategory::keyboard);
    }
    refused_.emplace(chord, std::move(grabs));
}

bool X11ChordGrabs::grab(const std::set<Grab>& grabs) const {
    Display* x = display_.get();
    // checked syncs with the server and fails if any XGrabKey in the batch drew an error, such as
    // BadAccess for a combination another client holds.
    const bool granted = display_.checked([&] {
        for (const auto& [keycode, modifiers] : grabs) {
            XGrabKey(x, static_cast<int>(keycode), modifiers, DefaultRootWindow(x), False, GrabModeAsync,
                     GrabModeAsync);
        }
    });
    // Releasing a combination another program holds leaves that program's grab alone.
    if (!granted) ungrab(grabs);
    return granted;
}

void X11ChordGrabs::ungrab(const std::set<Grab>& grabs) const {
    Display* x = display_.get();
    for (const auto& [keycode, modifiers] : grabs) {
        XUngrabKey(x, static_cast<int>(keycode), modifiers, DefaultRootWindow(x));
    }
}

void X11ChordGrabs::retryRefused() {
    for (auto refused = refused_.begin(); refused != refused_.end();) {
        if (!grab(refused->second)) {
            ++refused;
            continue;
        }
        // grant takes its own copy of the grabs, because erase on the next line destroys the
        // entry.
        grant(refused->first, refused->second);
        refused = refused_.erase(refused);
    }
    XFlush(display_.get());
    scheduleRetry();
}

// Replacing the handle cancels the timer before; a running one is kept, so that a new
// shortcut table never puts the next try off.
void X11ChordGrabs::scheduleRetry() {
    // With nothing refused the timer stops. A retry that grants the last chord ends its own timer
    // here.
    if (refused_.empty()) {
        retry_.cancel();
    } else if (!retry_.isActive()) {
        retry_ = loop_.repeatEvery(kRetryInterval, [this] { retryRefused(); });
    }
}

void X11ChordGrabs::releaseKeyboard() const {
    XUngrabKeyboard(display_.get(), CurrentTime);
    XSync(display_.get(), False);
}

}  // namespace quorvel
