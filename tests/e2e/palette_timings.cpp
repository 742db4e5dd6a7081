// Measures the palette on a real X server, the way the end-to-end tests drive it: how long
// from the palette shortcut to the panel holding the keyboard focus, and from Return to the
// prompt's text in the target editor. Prints the medians of repeated runs, and the
// fastest and slowest run: a slow one shows work that stood in the way only now and then.
//
//   QUORVEL_TEST_DISPLAY=:N palette_timings [runs]
//
// Run it on an X server of its own with a window manager (scripts/test.sh shows how):
// it types keys and replaces the clipboard.
#include <cstdio>

#include "E2eHarness.h"
#include "Timings.h"

#include <X11/keysym.h>

namespace quorvel::e2e {
namespace {

// Opens the palette `runs` times and inserts with Return `runs` times over a library of
// `count` prompts; prints both spreads.
bool measure(int count, int runs) {
    QuorvelProcess quorvel;
    quorvel.seedPreferences(generatedLibraryJson(count));
    TargetEditor editor;
    if (!quorvel.start() || !editor.start() || !editor.focus()) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Keyboard keys(display);
    const auto paletteFocused = [&] { return focusedWindowName(display) == kPaletteTitle; };
    const auto editorFocused = [&] { return activeWindow() == editor.windowId(); };

    // The program installs its key monitors shortly after it starts, and a chord pressed
    // while it still counts the previous palette as focused is not seen: press again.
    const auto openPalette = [&] {
        for (int attempt = 0; attempt < 20 && !paletteFocused(); ++attempt) {
            keys.chord({XK_Control_L, XK_Shift_L, XK_period});
            waitUntil(paletteFocused, 1s);
        }
        return paletteFocused();
    };
    if (!openPalette()) return false;
    keys.chord({XK_Escape});
    waitUntil(editorFocused, 3s);

    std::vector<double> openings, insertions;
    for (int run = 0; run < runs; ++run) {
        QThread::msleep(150);
        QElapsedTimer clock;
        clock.start();
        keys.chord({XK_Control_L, XK_Shift_L, XK_period});
        openings.push_back(millisecondsUntil(clock, paletteFocused));
        keys.chord({XK_Escape});
        waitUntil(editorFocused, 3s);
    }
    const QByteArray expected = "Text of prompt 0";
    for (int run = 0; run < runs; ++run) {
        if (!openPalette()) return false;
        QThread::msleep(150);
        QElapsedTimer clock;
        clock.start();
        keys.chord({XK_Return});
        insertions.push_back(millisecondsUntil(clock, [&] { return editor.text().count(expected) == run + 1; }));
        waitUntil(editorFocused, 3s);
        QThread::msleep(300);  // the clipboard comes back
    }
    XCloseDisplay(display);
    std::printf("%6d prompts: opening %s, Return to text %s (medians of %d runs)\n", count, spread(openings).c_str(),
                spread(insertions).c_str(), runs);
    return quorvel.stop() == 0;
}

}  // namespace
}  // namespace quorvel::e2e

int main(int argc, char** argv) {
    return quorvel::e2e::runTimings(argc, argv, "palette_timings", 15, {25, 10000}, quorvel::e2e::measure);
}
