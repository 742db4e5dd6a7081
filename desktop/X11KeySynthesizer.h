#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "X11Display.h"
#include "platform/KeyMonitors.h"
#include "platform/KeySynthesizer.h"

namespace quorvel {

class X11SynthesizedKeys;

// Posts keys through XTEST: Command-V is Ctrl+V, Command-Up Ctrl+Home, Command-Down
// Ctrl+End. Keys are chosen by their symbol in the current layout, so that Ctrl+V is
// the paste shortcut whatever the layout; a layout without the symbol gets the
// physical key.
//
// Modifiers held by the user are released with XTEST events before our keys and
// pressed again afterwards, unless the user let go of them meanwhile. No key state
// tells that: a physical keyboard keeps its keys down while the combined (master)
// state lets them go, and the XTEST device, which every XTEST client shares, has the
// key up already, so another client's release changes nothing. Its raw release event
// says it, from whichever device: the releases that are not ours are counted.
class X11KeySynthesizer final : public KeySynthesizer {
public:
    explicit X11KeySynthesizer(X11SynthesizedKeys& noted);

    // False when the server has no XTEST: then nothing is posted.
    bool isAvailable() const { return available_; }

    // The chords we post (Ctrl+V, Ctrl+Home, Ctrl+End), by their keys in the layout in use.
    static std::vector<KeyChord> postedChords(Display* display);

    void releaseHeldModifiers() override;
    void postKeyStroke(SynthesizedKey key) override;
    void restoreHeldModifiers() override;

private:
    using ReleaseCounts = std::map<std::uint32_t, int>;

    std::vector<std::uint32_t> heldModifierKeys() const;
    void watchReleases(bool watch);
    // Ends the watch; answers the raw releases of each key seen since it began.
    ReleaseCounts endWatch();
    void press(std::uint32_t keycode);
    void release(std::uint32_t keycode);

    X11Display display_;
    X11SynthesizedKeys& noted_;
    bool available_ = false;
    int xinputOpcode_ = 0;
    std::vector<std::uint32_t> released_;
    ReleaseCounts ownReleases_;
};

}  // namespace quorvel
