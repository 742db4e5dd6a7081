#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

#include <X11/Xlib.h>

#include "support/QtWarningCheck.h"

// The entry point of the tests that need a real X server: the adapter tests that talk
// to X11 and the end-to-end tests. They run on the Xvfb that scripts/test.sh starts and
// names in QUORVEL_TEST_DISPLAY, never on the developer's own display (they type keys
// and replace the clipboard). Without it they are reported as skipped (exit status 77).
int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    }
    testing::InitGoogleTest(&argc, argv);
    // CTest asks for the list of tests before any X server runs.
    if (listing) return RUN_ALL_TESTS();

    const char* display = std::getenv("QUORVEL_TEST_DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "Skipped: needs the X server of scripts/test.sh (QUORVEL_TEST_DISPLAY is unset)\n");
        return 77;
    }
    // A desktop session has a private runtime folder; without one Qt warns in every program
    // the tests start. One for the whole run, so that a second launch finds the first.
    std::string runtimeFolder;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        char pattern[] = "/tmp/quorvel-test-runtime-XXXXXX";
        if (mkdtemp(pattern)) runtimeFolder = pattern;
        setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    }
    // Some tests play a second X client on a thread of its own.
    XInitThreads();
    setenv("DISPLAY", display, 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    quorvel::failTestsOnQtWarnings();
    QApplication application(argc, argv);
    const int status = RUN_ALL_TESTS();
    if (!runtimeFolder.empty()) rmdir(runtimeFolder.c_str());
    return status;
}
