#include "X11KeySynthesizer.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "X11KeyMap.h"
#include "X11SynthesizedKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quorvel {

namespace {

constexpr std::uint16_t kMacKeyV = 9;
constexpr std::uint16_t kMacKeyHome = 115;
constexpr std::uint16_t kMacKeyEnd = 119;
constexpr std::uint16_t kMacKeyCommand = 55;

// Each key we post with Ctrl: its symbol, and the physical key for a layout without it.
struct PostedKey {
    SynthesizedKey key;
    KeySym symbol;
    std::uint16_t macKeyCodeFallback;
};
constexpr PostedKey kPostedKeys[] = {
    {SynthesizedKey::commandV, XK_v, kMacKeyV},
    {SynthesizedKey::commandUp, XK_Home, kMacKeyHome},
    {SynthesizedKey::commandDown, XK_End, kMacKeyEnd},
};

std::uint32_t keycodeFor(Display* display, KeySym symbol, std::uint16_t macKeyCodeFallback) {
    if (const KeyCode keycode = XKeysymToKeycode(display, symbol)) return keycode;
    return X11KeyMap::x11Keycode(macKeyCodeFallback).value_or(0);
}

std::uint32_t keycodeFor(Display* display, const PostedKey& posted) {
    return keycodeFor(display, posted.symbol, posted.macKeyCodeFallback);
}

bool isLockKey(Display* display, KeyCode keycode) {
    const KeySym symbol = XkbKeycodeToKeysym(display, keycode, 0, 0);
    return symbol == XK_Caps_Lock || symbol == XK_Shift_Lock || symbol == XK_Num_Lock || symbol == XK_Scroll_Lock;
}

bool isDown(const char* keymap, std::uint32_t keycode) { return (keymap[keycode / 8] >> (keycode % 8)) & 1; }

}  // namespace

X11KeySynthesizer::X11KeySynthesizer(X11SynthesizedKeys& noted) : noted_(noted) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    available_ = display_ && XTestQueryExtension(display_.get(), &eventBase, &errorBase, &major, &minor);
    // Without XInput 2.1, whose raw events reach every client, no release is seen and
    // every key released is pressed again.
    int opcode = 0, xinputMajor = 2, xinputMinor = 2;
    if (available_ && XQueryExtension(display_.get(), "XInputExtension", &opcode, &eventBase, &errorBase) &&
        XIQueryVersion(display_.get(), &xinputMajor, &xinputMinor) == Success &&
        (xinputMajor > 2 || xinputMinor >= 1)) {
        xinputOpcode_ = opcode;
    }
}

std::vector<KeyChord> X11KeySynthesizer::postedChords(Display* display) {
    std::vector<KeyChord> chords;
    for (const PostedKey& posted : kPostedKeys) {
        if (const std::optional<std::uint16_t> key = X11KeyMap::macKeyCode(keycodeFor(display, posted))) {
            chords.push_back({*key, ModifierFlag::command});
        }
    }
    return chords;
}

std::vector<std::uint32_t> X11KeySynthesizer::heldModifierKeys() const {
    Display* display = display_.get();
    char keymap[32];
    XQueryKeymap(display, keymap);
    std::vector<std::uint32_t> held;
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    if (!modifiers) return held;
    for (int modifier = 0; modifier < 8; ++modifier) {
        // Pressing Caps Lock again would toggle it: lock keys are left alone.
        if (modifier == LockMapIndex) continue;
        for (int index = 0; index < modifiers->max_keypermod; ++index) {
            const KeyCode keycode = modifiers->modifiermap[modifier * modifiers->max_keypermod + index];
            if (keycode == 0 || !isDown(keymap, keycode) || isLockKey(display, keycode)) continue;
            if (std::find(held.begin(), held.end(), keycode) == held.end()) held.push_back(keycode);
        }
    }
    XFreeModifiermap(modifiers);
    // AltGr held with a chord would turn the paste's Ctrl+V into another key.
    for (const std::uint32_t keycode : X11KeyMap::altGrKeys(display)) {
        if (isDown(keymap, keycode) && std::find(held.begin(), held.end(), keycode) == held.end())
            held.push_back(keycode);
    }
    return held;
}

void X11KeySynthesizer::press(std::uint32_t keycode) {
    noted_.notePress(keycode);
    XTestFakeKeyEvent(display_.get(), keycode, True, CurrentTime);
}

void X11KeySynthesizer::release(std::uint32_t keycode) {
    ++ownReleases_[keycode];
    XTestFakeKeyEvent(display_.get(), keycode, False, CurrentTime);
}

void X11KeySynthesizer::watchReleases(bool watch) {
    if (xinputOpcode_ == 0) return;
    unsigned char maskBits[XIMaskLen(XI_RawKeyRelease)] = {};
    if (watch) XISetMask(maskBits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof maskBits), maskBits};
    XISelectEvents(display_.get(), DefaultRootWindow(display_.get()), &mask, 1);
}

X11KeySynthesizer::ReleaseCounts X11KeySynthesizer::endWatch() {
    Display* display = display_.get();
    watchReleases(false);
    XSync(display, False);
    ReleaseCounts releases;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != xinputOpcode_ || !XGetEventData(display, &cookie)) {
            continue;
        }
        if (cookie.evtype == XI_RawKeyRelease) ++releases[static_cast<const XIRawEvent*>(cookie.data)->detail];
        XFreeEventData(display, &cookie);
    }
    return releases;
}

// Watching begins before the held keys are looked up: a key let go after that is seen.
void X11KeySynthesizer::releaseHeldModifiers() {
    released_.clear();
    ownReleases_.clear();
    if (!available_) return;
    watchReleases(true);
    for (const std::uint32_t keycode : heldModifierKeys()) {
        release(keycode);
        released_.push_back(keycode);
    }
    if (released_.empty()) endWatch();
    XSync(display_.get(), False);
}

void X11KeySynthesizer::postKeyStroke(SynthesizedKey key) {
    if (!available_) return;
    Display* display = display_.get();
    const auto posted = std::find_if(std::begin(kPostedKeys), std::end(kPostedKeys),
                                     [&](const PostedKey& each) { return each.key == key; });
    const std::uint32_t keycode = keycodeFor(display, *posted);
    const std::uint32_t control = keycodeFor(display, XK_Control_L, kMacKeyCommand);
    if (keycode == 0 || control == 0) return;
    // The XTEST device may still count Control as down from an earlier restore whose
    // physical key the user has let go since; a press would then be dropped as a
    // repeat. Releasing first puts it up (and changes nothing when it already is).
    release(control);
    press(control);
    press(keycode);
    release(keycode);
    release(control);
    XSync(display_.get(), False);
}

// A key released more often than we released it was let go by the user meanwhile.
void X11KeySynthesizer::restoreHeldModifiers() {
    if (!available_ || released_.empty()) return;
    ReleaseCounts releases = endWatch();
    for (const std::uint32_t keycode : released_) {
        if (releases[keycode] <= ownReleases_[keycode]) press(keycode);
    }
    released_.clear();
    XSync(display_.get(), False);
}

}  // namespace quorvel
