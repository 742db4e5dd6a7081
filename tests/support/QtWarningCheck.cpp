#include "support/QtWarningCheck.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <mutex>

namespace quorvel {
namespace {

// Messages may come from any thread.
std::mutex expectedMutex;
QStringList expectedFragments;

// The offscreen platform of the widget tests says so when it lacks what a window system
// gives (masks, raising, keyboard grabs): a note on the test platform, not on the program.
bool isOffscreenPlatformNote(const QString& message) {
    return QGuiApplication::platformName() == QLatin1String("offscreen") &&
           message.startsWith(QLatin1String("This plugin does not support"));
}

const char* severity(QtMsgType type) {
    switch (type) {
        case QtWarningMsg: return "warning";
        case QtCriticalMsg: return "critical";
        case QtFatalMsg: return "fatal";
        default: return nullptr;
    }
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    const char* problem = severity(type);
    if (!problem || isExpectedQtWarning(message) || isOffscreenPlatformNote(message) ||
        !testing::UnitTest::GetInstance()->current_test_info())
        return;
    ADD_FAILURE() << "Qt " << problem << ": " << message.toStdString();
}

}  // namespace

bool isExpectedQtWarning(const QString& message) {
    const std::lock_guard lock(expectedMutex);
    for (const QString& fragment : expectedFragments) {
        if (message.contains(fragment)) return true;
    }
    return false;
}

void failTestsOnQtWarnings() { qInstallMessageHandler(handleMessage); }

ExpectedQtWarning::ExpectedQtWarning(QString fragment) : fragment_(std::move(fragment)) {
    const std::lock_guard lock(expectedMutex);
    expectedFragments.append(fragment_);
}

ExpectedQtWarning::~ExpectedQtWarning() {
    const std::lock_guard lock(expectedMutex);
    expectedFragments.removeOne(fragment_);
}

}  // namespace quorvel
