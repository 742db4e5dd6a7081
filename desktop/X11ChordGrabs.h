#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "platform/KeyMonitors.h"

namespace quorvel {

class X11Display;

// Passive grabs (XGrabKey on the root window) that keep chords from the application in
// front, on the key monitors' connection. A grabbed chord's press comes to that
// connection and to no window at all, ours included. Each chord is grabbed with every
// combination of Caps Lock and Num Lock, which a grab otherwise has to match exactly. A
// chord another program holds already is refused by the server: it is logged and goes
// on to the application in front. The grabs end with the connection.
class X11ChordGrabs {
public:
    explicit X11ChordGrabs(const X11Display& display) : display_(display) {}

    // Grabs these chords and releases the others.
    void set(const std::set<KeyChord>& chords);
    bool holds(const KeyChord& chord) const { return grabs_.contains(chord); }
    // A grabbed chord takes the whole keyboard until its key is released: this gives it
    // back at once, so that the keys that follow (a paste's Ctrl+V among them) reach the
    // window with the focus. Returns once the server has done it.
    void releaseKeyboard() const;

private:
    // An X11 keycode and the exact modifier state grabbed with it.
    using Grab = std::pair<std::uint32_t, std::uint32_t>;

    const X11Display& display_;
    std::map<KeyChord, std::set<Grab>> grabs_;
};

}  // namespace quorvel
