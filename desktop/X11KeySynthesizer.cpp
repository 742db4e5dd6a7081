#include "X11KeySynthesizer.h"

#include <algorithm>

#include "X11InputDevices.h"
#include "X11KeyMap.h"
#include "X11SynthesizedKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quorvel {

namespace {

constexpr std::uint16_t kMacKeyV = 9;
constexpr std::uint16_t kMacKeyHome = 115;
constexpr std::uint16_t kMacKeyEnd = 119;
constexpr std::uint16_t kMacKeyCommand = 55;

bool isLockKey(Display* display, KeyCode keycode) {
    const KeySym symbol = XkbKeycodeToKeysym(display, keycode, 0, 0);
    return symbol == XK_Caps_Lock || symbol == XK_Shift_Lock || symbol == XK_Num_Lock || symbol == XK_Scroll_Lock;
}

bool isDown(const char* keymap, std::uint32_t keycode) { return (keymap[keycode / 8] >> (keycode % 8)) & 1; }

}  // namespace

X11KeySynthesizer::X11KeySynthesizer(X11SynthesizedKeys& noted) : noted_(noted) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    available_ = display_ && XTestQueryExtension(display_.get(), &eventBase, &errorBase, &major, &minor);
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

std::set<std::uint32_t> X11KeySynthesizer::keysHeldPhysically() const {
    Display* display = display_.get();
    std::set<std::uint32_t> held;
    for (const X11Keyboard& keyboard : x11Keyboards(display)) {
        if (!keyboard.enabled || keyboard.isXTest) continue;
        XDevice* device = XOpenDevice(display, keyboard.deviceId);
        if (!device) continue;
        if (XDeviceState* state = XQueryDeviceState(display, device)) {
            const auto* item = reinterpret_cast<const char*>(state->data);
            for (int c = 0; c < state->num_classes; ++c) {
                const auto* inputClass = reinterpret_cast<const XInputClass*>(item);
                if (inputClass->c_class == KeyClass) {
                    const auto* keys = reinterpret_cast<const XKeyState*>(item);
                    for (int keycode = 0; keycode < keys->num_keys && keycode < 256; ++keycode) {
                        if (isDown(keys->keys, static_cast<std::uint32_t>(keycode))) held.insert(keycode);
                    }
                }
                item += inputClass->length;
            }
            XFreeDeviceState(state);
        }
        XCloseDevice(display, device);
    }
    return held;
}

std::uint32_t X11KeySynthesizer::keycodeFor(unsigned long keysym, std::uint16_t macKeyCodeFallback) const {
    if (const KeyCode keycode = XKeysymToKeycode(display_.get(), keysym)) return keycode;
    return X11KeyMap::x11Keycode(macKeyCodeFallback).value_or(0);
}

void X11KeySynthesizer::press(std::uint32_t keycode) {
    noted_.notePress(keycode);
    XTestFakeKeyEvent(display_.get(), keycode, True, CurrentTime);
}

void X11KeySynthesizer::release(std::uint32_t keycode) {
    XTestFakeKeyEvent(display_.get(), keycode, False, CurrentTime);
}

void X11KeySynthesizer::releaseHeldModifiers() {
    released_.clear();
    if (!available_) return;
    const std::set<std::uint32_t> physical = keysHeldPhysically();
    for (const std::uint32_t keycode : heldModifierKeys()) {
        release(keycode);
        released_.push_back(ReleasedKey{keycode, physical.contains(keycode)});
    }
    XSync(display_.get(), False);
}

void X11KeySynthesizer::postKeyStroke(SynthesizedKey key) {
    if (!available_) return;
    std::uint32_t keycode = 0;
    switch (key) {
        case SynthesizedKey::commandV: keycode = keycodeFor(XK_v, kMacKeyV); break;
        case SynthesizedKey::commandUp: keycode = keycodeFor(XK_Home, kMacKeyHome); break;
        case SynthesizedKey::commandDown: keycode = keycodeFor(XK_End, kMacKeyEnd); break;
    }
    const std::uint32_t control = keycodeFor(XK_Control_L, kMacKeyCommand);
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

void X11KeySynthesizer::restoreHeldModifiers() {
    if (!available_ || released_.empty()) return;
    const std::set<std::uint32_t> physical = keysHeldPhysically();
    for (const ReleasedKey& key : released_) {
        if (!key.heldPhysically || physical.contains(key.keycode)) press(key.keycode);
    }
    released_.clear();
    XSync(display_.get(), False);
}

}  // namespace quorvel
