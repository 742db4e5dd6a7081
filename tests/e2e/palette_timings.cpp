// Measures the palette on a real X server, the way the end-to-end tests drive it: how long
// from the palette shortcut to the panel holding the keyboard focus, and from Return to the
// prompt's text in the target editor. Prints the medians of repeated runs, and the
// fastest and slowest run: a slow one shows work that stood in the way only now and then.
//
//   QUORVEL_TEST_DISPLAY=:N palette_timings [runs]
//
// Run it on an X server of its own with a window manager (scripts/test.sh shows how):
// it types keys and replaces the clipboard.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "E2eHarness.h"

// After the Qt headers: X11 defines macros that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quorvel::e2e {
namespace {

// A library of `count` prompts titled "Prompt <n>" with a short content each.
std::string libraryJson(int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "6F9619FF-8B86-D011-B42D-%012X", i);
        json += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "title": "Prompt )" + std::to_string(i) +
                R"(", "content": "Text of prompt )" + std::to_string(i) +
                R"(", "tags": [], "defaultEnhancement": {"placement": "Cursor", "newlineAfter": false,
                "blankLineAfter": false, "newlineBefore": false, "blankLineBefore": false, "wrapPrefix": "",
                "wrapSuffix": "", "codeFenceLanguage": "", "transforms": [], "headerLevel": 1, "timestampFormat": ""},
                "variables": [], "isFavorite": false, "isArchived": false, "createdDate": 787000000.0,
                "lastUsedDate": 787000000.0, "usageCount": 0, "perAppEnhancements": {}, "displayOrder": )" +
                std::to_string(i) + "}";
    }
    return json + "]";
}

class Keyboard {
public:
    explicit Keyboard(Display* display) : display_(display) {}
    // Presses the keys in order, then releases them in reverse order.
    void chord(std::initializer_list<KeySym> keys) {
        for (const KeySym key : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
        }
        XFlush(display_);
    }

private:
    Display* display_;
};

// The name of the top-level window holding the input focus.
std::string focusedWindowName(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    while (focus > PointerRoot) {
        char* name = nullptr;
        if (XFetchName(display, focus, &name) && name) {
            std::string result(name);
            XFree(name);
            return result;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        focus = parent;
    }
    return {};
}

// Milliseconds until `condition` holds, polling every 0.2 ms; negative after 5 s.
template <typename Condition>
double millisecondsUntil(const QElapsedTimer& clock, Condition condition) {
    while (clock.elapsed() < 5000) {
        if (condition()) return static_cast<double>(clock.nsecsElapsed()) / 1e6;
        QThread::usleep(200);
    }
    return -1;
}

// "median (fastest-slowest)" of the runs that finished (a run that timed out counts -1 and
// is left out).
std::string spread(std::vector<double> values) {
    std::erase_if(values, [](double value) { return value < 0; });
    if (values.empty()) return "none finished";
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.1f-%.1f)", values[values.size() / 2], values.front(), values.back());
    return text;
}

// Opens the palette `runs` times and inserts with Return `runs` times over a library of
// `count` prompts; prints both spreads.
bool measure(int count, int runs) {
    QuorvelProcess quorvel;
    quorvel.seedPreferences(libraryJson(count));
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
    const char* display = std::getenv("QUORVEL_TEST_DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "palette_timings: set QUORVEL_TEST_DISPLAY to an X server of its own\n");
        return 2;
    }
    setenv("DISPLAY", display, 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    bool ok = true;
    for (const int count : {25, 10000}) ok = quorvel::e2e::measure(count, runs) && ok;
    return ok ? 0 : 1;
}
