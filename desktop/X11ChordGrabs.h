#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "platform/KeyMonitors.h"
#include "platform/MainLoop.h"

namespace quorvel {

class X11Display;

// Passive grabs (XGrabKey on the root window) that keep chords from the application in
// front, on the key monitors' connection. A grabbed chord's press and release come to
// that connection and to no window at all, ours included. Each chord is grabbed with
// every combination of Caps Lock, Num Lock and AltGr (the level-3 shift), which a grab
// otherwise has to match exactly and which a chord is matched without.
//
// A chord another program holds already, with some of those combinations or all, is
// refused by the server: it is held by none of its grabs and stays that program's. X
// says nothing when the other program lets go, so a refused chord is tried again every
// few seconds until it is granted. The log says when a chord is refused and when it is
// granted after all, once each, however often the chords are set again. The grabs end
// with the connection.
class X11ChordGrabs {
public:
    static constexpr Milliseconds kRetryInterval{2'000};

    X11ChordGrabs(const X11Display& display, MainLoop& loop) : display_(display), loop_(loop) {}

    // Grabs these chords and releases the others.
    void set(const std::set<KeyChord>& chords);
    // True for a chord set here, whether its grab was granted or refused.
    bool covers(const KeyChord& chord) const { return granted_.contains(chord) || refused_.contains(chord); }
    // A grabbed chord takes the whole keyboard until its key is released: this gives it
    // back at once, so that the keys that follow (a paste's Ctrl+V among them) reach the
    // window with the focus. Returns once the server has done it.
    void releaseKeyboard() const;

private:
    // An X11 keycode and the exact modifier state grabbed with it.
    using Grab = std::pair<std::uint32_t, std::uint32_t>;
    using ChordGrabs = std::map<KeyChord, std::set<Grab>>;

    // All of them or none: a refusal releases those the server granted.
    bool grab(const std::set<Grab>& grabs) const;
    void ungrab(const std::set<Grab>& grabs) const;
    void grant(const KeyChord& chord, std::set<Grab> grabs);
    void refuse(const KeyChord& chord, std::set<Grab> grabs);
    void retryRefused();
    void scheduleRetry();

    const X11Display& display_;
    MainLoop& loop_;
    ChordGrabs granted_;
    ChordGrabs refused_;
    // Refused chords the log has named, until they are granted.
    std::set<KeyChord> saidRefused_;
    TimerHandle retry_;
};

}  // namespace quorvel
