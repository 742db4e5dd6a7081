#pragma once

#include <QString>

namespace quorvel {

// Makes every Qt warning, critical or fatal message fail the test that is running
// (messages outside a test are only printed). Installed once by the test programs' main.
void failTestsOnQtWarnings();

// While it lives, Qt warnings that contain `fragment` are what the test expects: they
// are printed but fail nothing.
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
