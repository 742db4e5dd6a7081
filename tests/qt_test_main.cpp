#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <ctime>

#include "ReturnOnFocusedButton.h"
#include "support/QtWarningCheck.h"

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    // Widgets and adapters that need no X server run offscreen; the test script sets
    // QT_QPA_PLATFORM=xcb for the ones that talk to its Xvfb.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    quorvel::failTestsOnQtWarnings();
    QApplication application(argc, argv);
    // The widgets take their keys as they do in the program.
    const quorvel::ReturnOnFocusedButton returnOnFocusedButton;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
