/*
 * Supports the timing programs: builds a JSON prompt library of any size, fakes key chords through
 * XTest, names the window holding the input focus and summarises repeated runs. runTimings points
 * Xlib and Qt at the test display, creates the QApplication and passes each library size to the
 * caller's measure function.
 */
#include "Timings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace quorvel::e2e {

std::string generatedLibraryJson(int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
        char id[40];
        // Twelve hex digits of the index keep each id distinct and 36 characters long, within the
        // 40-byte buffer; index 10 ends in "00000000000A".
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

void Keyboard::chord(std::initializer_list<KeySym> keys) {
    for (const KeySym key : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
    // Releasing in reverse keeps the modifiers down until the last key is up, so {Control_L, v}
    // arrives as Ctrl+V.
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
    }
    // Without the flush the faked events could stay in Xlib's output buffer.
    XFlush(display_);
}

std::string focusedWindowName(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // None (0) and PointerRoot (1) name no window. The loop climbs from the focused window through
    // its parents to the first one with a name, and the root's parent, None, ends the climb.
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

std::string spread(std::vector<double> values) {
    std::erase_if(values, [](double value) { return value < 0; });
    if (values.empty()) return "none finished";
    std::sort(values.begin(), values.end());
    char text[64];
    // With {3, 1, -1, 2}, the -1 is dropped, and the sorted {1, 2, 3} gives "2.0 ms (1.0-3.0)".
    // With an even count, the upper middle value is taken.
    std::snprintf(text, sizeof text, "%.1f ms (%.1f-%.1f)", values[values.size() / 2], values.front(), values.back());
    return text;
}

int runTimings(int argc, char** argv, const char* program, int defaultRuns, std::initializer_list<int> counts,
               const std::function<bool(int count, int runs)>& measure) {
    const char* display = std::getenv("QUORVEL_TEST_DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "%s: set QUORVEL_TEST_DISPLAY to an X server of its own\n", program);
        return 2;
    }
    // This is set before the QApplication exists, so Qt's xcb platform opens this display.
    setenv("DISPLAY", display, 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : defaultRuns;
    bool ok = true;
    // measure is called first, so one failed size does not skip the sizes after it.
    for (const int count : counts) ok = measure(count, runs) && ok;
    return ok ? 0 : 1;
}

}  // namespace quorvel::e2e
