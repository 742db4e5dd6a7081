#pragma once

#include <QString>

namespace quorvel {

// Makes every Qt warning, critical or fatal message fail the test that is running
// (messages outside a test are only printed). Installed once by the test programs' main.
void failTestsOnQtWarnings();

// While it lives, Qt warnings that contain `fragment` are what the test expects: they
// are printed but fail nothing (the program's under test too, see E2eHarness).
// Whether a test expects this warning now.
bool isExpectedQtWarning(const QString& message);

class ExpectedQtWarning {
public:
    explicit ExpectedQtWarning(QString fragment);
    ~ExpectedQtWarning();
    ExpectedQtWarning(const ExpectedQtWarning&) = delete;
    ExpectedQtWarning& operator=(const ExpectedQtWarning&) = delete;

private:
    QString fragment_;
};

}  // namespace quorvel
