// What the timing programs share: a generated library, keys pressed through XTest, the
// focused window's name, and the spread of repeated runs.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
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

// The body of a timing program: on the X server named by QUORVEL_TEST_DISPLAY, with a Qt
// application, runs `measure` for each library size, as many runs each as the command line
// asks (else `defaultRuns`). The program's exit status: 2 without a display, 1 when a
// measurement failed.
int runTimings(int argc, char** argv, const char* program, int defaultRuns, std::initializer_list<int> counts,
               const std::function<bool(int count, int runs)>& measure);

}  // namespace quorvel::e2e
