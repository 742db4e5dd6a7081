#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "X11Display.h"
#include "platform/KeyCapture.h"

class QSocketNotifier;

namespace quorvel {

// The shortcut recorder's capture on X11: an active keyboard grab (XGrabKeyboard) on a
// connection of our own. While it holds, every key of the session comes to this
// connection and to no other client, our own windows included. Keys are reported by
// physical key (X11KeyMap), so Shift+1 is the key 1 with Shift, and each with the modifier
// it sets in the modifier mapping, which the matcher reads the chord's modifiers from: with
// ctrl:swapcaps the Caps Lock key is Ctrl. A key that sets only a modifier no shortcut
// holds (Caps Lock, Num Lock, AltGr) is left out: where the right Alt key is AltGr, AltGr+P
// is the key P alone, and Super+AltGr+P is Super+P, as they are matched.
//
// The grab is made on our window that has the input focus (the recorder's), so that the
// window keeps its focus; without one, on the root window. The X server ends the grab by
// itself when that window is hidden or our connection closes; the capture releases it
// when it is stopped or destroyed. The adapter must outlive every capture it hands out.
class X11KeyCapture final : public QObject, public KeyCapture {
    Q_OBJECT

public:
    X11KeyCapture();
    ~X11KeyCapture() override;

    Started start(Handler handler) override;

private:
    unsigned long grabWindow() const;
    void readEvents();
    void release();
    void readModifierKeys(Display* display);

    std::unique_ptr<X11Display> display_;
    std::unique_ptr<QSocketNotifier> notifier_;
    Handler handler_;
    // By X11 keycode, as the keyboard map was when the capture started: the shortcut
    // modifier of each key that sets one, and the keys that set only another.
    std::map<std::uint32_t, std::uint64_t> modifiers_;
    std::set<std::uint32_t> leftOutKeys_;
    // Tells a stale capture's connection from the running one.
    std::uint64_t generation_ = 0;
};

}  // namespace quorvel
