#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "X11Display.h"
#include "platform/KeySynthesizer.h"

namespace quorvel {

class X11SynthesizedKeys;

// Posts keys through XTEST: Command-V is Ctrl+V, Command-Up Ctrl+Home, Command-Down
// Ctrl+End. Keys are chosen by their symbol in the current layout, so that Ctrl+V is
// the paste shortcut whatever the layout; a layout without the symbol gets the
// physical key.
//
// Modifiers held by the user are released with XTEST events before our keys and
// pressed again afterwards. The X server keeps the key state of each input device:
// a physical keyboard keeps its keys down while the combined (master) state lets them
// go, so only the keys still held on a physical keyboard when we are done, or held
// by another XTEST client, are pressed again.
class X11KeySynthesizer final : public KeySynthesizer {
public:
    explicit X11KeySynthesizer(X11SynthesizedKeys& noted);

    // False when the server has no XTEST: then nothing is posted.
    bool isAvailable() const { return available_; }

    void releaseHeldModifiers() override;
    void postKeyStroke(SynthesizedKey key) override;
    void restoreHeldModifiers() override;

private:
    struct ReleasedKey {
        std::uint32_t keycode;
        bool heldPhysically;
    };

    std::vector<std::uint32_t> heldModifierKeys() const;
    std::set<std::uint32_t> keysHeldPhysically() const;
    std::uint32_t keycodeFor(unsigned long keysym, std::uint16_t macKeyCodeFallback) const;
    void press(std::uint32_t keycode);
    void release(std::uint32_t keycode);

    X11Display display_;
    X11SynthesizedKeys& noted_;
    bool available_ = false;
    std::vector<ReleasedKey> released_;
};

}  // namespace quorvel
