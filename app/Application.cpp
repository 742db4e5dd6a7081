#include "Application.h"

#include <QApplication>

#include "foundation/LogService.h"

namespace quorvel {

Application::Application() {
    LogService::configure(&mainLoop_, &clock_, &uuids_);
    preferences_ = std::make_unique<JsonFilePreferences>(mainLoop_, JsonFilePreferences::defaultPath());
    signalWatcher_ = std::make_unique<UnixSignalWatcher>([](int) { QApplication::quit(); });
}

Application::~Application() { LogService::configure(nullptr, nullptr, nullptr); }

int Application::run() {
    logInfo("Application launched", LogCategory::app);
    const int status = QApplication::exec();
    shutDown();
    return status;
}

void Application::shutDown() { preferences_->flush(); }

}  // namespace quorvel
