// Measures start-up on a real X server: how long from starting the program until its
// palette shortcut opens the palette, with the library in its file. The shortcut is
// pressed every 10 ms from the start, so the first press after the key monitors are
// installed opens the palette; the figure includes that one opening (see palette_timings).
// Prints the median, fastest and slowest of repeated starts per library size.
//
//   QUORVEL_TEST_DISPLAY=:N startup_timings [runs]
//
// Run it on an X server of its own with a window manager (scripts/test.sh shows how):
// it types keys.
#include <cstdio>

#include "E2eHarness.h"
#include "Timings.h"

#include <X11/keysym.h>

namespace quorvel::e2e {
namespace {

bool measure(int count, int runs) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Keyboard keys(display);
    const auto paletteFocused = [&] { return focusedWindowName(display) == kPaletteTitle; };
    const std::string library = generatedLibraryJson(count);

    std::vector<double> startUps;
    bool ok = true;
    for (int run = 0; run < runs && ok; ++run) {
        QuorvelProcess quorvel;
        quorvel.seedLibraryFile(library);
        QElapsedTimer clock;
        clock.start();
        ok = quorvel.start();
        double opened = -1;
        while (ok && opened < 0 && clock.elapsed() < 20000) {
            keys.chord({XK_Control_L, XK_Shift_L, XK_period});
            QElapsedTimer pressed;
            pressed.start();
            if (millisecondsUntil(pressed, paletteFocused, 10) >= 0)
                opened = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        startUps.push_back(opened);
        keys.chord({XK_Escape});
        ok = quorvel.stop() == 0 && opened >= 0 && ok;
    }
    XCloseDisplay(display);
    std::printf("%6d prompts: start to an opened palette %s (%d starts)\n", count, spread(startUps).c_str(), runs);
    return ok;
}

}  // namespace
}  // namespace quorvel::e2e

int main(int argc, char** argv) {
    return quorvel::e2e::runTimings(argc, argv, "startup_timings", 5, {25, 10000, 50000}, quorvel::e2e::measure);
}
