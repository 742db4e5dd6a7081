// What the timing programs share: a generated library, keys pressed through XTest, the
// focused window's name, and the spread of repeated runs.
#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <initializer_list>
#include <string>
#include <vector>

// After the Qt headers: X11 defines macros that clash with Qt's names.
#include <X11/Xlib.h>

namespace quorvel::e2e {

// A library of `count` prompts titled "Prompt <n>" with the content "Text of prompt <n>".
std::string generatedLibraryJson(int count);

class Keyboard {
public:
    explicit Keyboard(Display* display) : display_(display) {}
    // Presses the keys in order, then releases them in reverse order.
    void chord(std::initializer_list<KeySym> keys);

private:
    Display* display_;
};

// The name of the top-level window holding the input focus.
std::string focusedWindowName(Display* display);

// Milliseconds until `condition` holds, polling every 0.2 ms; negative after `limitMs`.
template <typename Condition>
double millisecondsUntil(const QElapsedTimer& clock, Condition condition, qint64 limitMs = 5000) {
    while (clock.elapsed() < limitMs) {
        if (condition()) return static_cast<double>(clock.nsecsElapsed()) / 1e6;
        QThread::usleep(200);
    }
    return -1;
}

// "median (fastest-slowest)" of the runs that finished (a run that timed out counts -1 and
// is left out).
std::string spread(std::vector<double> values);

}  // namespace quorvel::e2e
