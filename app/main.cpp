#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "Application.h"
#include "ConfigurationFolder.h"
#include "InstanceLock.h"
#include "SettingsRequestChannel.h"
#include "X11Session.h"

namespace {

constexpr std::chrono::milliseconds kSettingsRequestTimeout{3000};

// The configuration folder, created when missing; none (after saying why) when there is
// no place for the settings. The current folder is never taken for one.
std::optional<std::filesystem::path> prepareConfigurationFolder() {
    const auto folder = quorvel::configurationFolder();
    if (!folder) {
        std::fprintf(stderr,
                     "quorvel: cannot tell where to keep the settings: neither XDG_CONFIG_HOME nor HOME "
                     "is set to an absolute path.\n");
        return std::nullopt;
    }
    if (const std::string error = quorvel::createFolders(*folder); !error.empty()) {
        std::fprintf(stderr, "quorvel: cannot create the configuration folder: %s\n", error.c_str());
        return std::nullopt;
    }
    return folder;
}

// False (after saying so) when a Quorvel already runs with this configuration: a second
// one would paste every quick slot twice and count every use twice. The running one is
// asked to open its settings window instead, as its tray icon may not be shown.
bool isOnlyInstance(const quorvel::InstanceLock& lock, const std::filesystem::path& folder) {
    switch (lock.state()) {
        case quorvel::InstanceLock::State::acquired: return true;
        case quorvel::InstanceLock::State::heldElsewhere:
            if (quorvel::settingsRequest::send(quorvel::settingsRequest::socketPath(folder), kSettingsRequestTimeout)) {
                std::fprintf(stderr,
                             "quorvel: Quorvel is already running with the configuration in %s; its settings window "
                             "is open now\n",
                             folder.c_str());
            } else {
                std::fprintf(stderr, "quorvel: Quorvel is already running with the configuration in %s\n",
                             folder.c_str());
            }
            return false;
        case quorvel::InstanceLock::State::failed:
            std::fprintf(stderr, "quorvel: cannot make sure Quorvel runs only once (%s); starting anyway\n",
                         lock.error().c_str());
            return true;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Global shortcuts and pasting need an X11 server: say so plainly instead of
    // letting the toolkit fail later or pick another display system.
    if (!quorvel::x11DisplayAvailable()) {
        std::fprintf(stderr,
                     "quorvel: no X11 display available (DISPLAY is unset or cannot be opened); "
                     "Quorvel needs an X11 session.\n");
        return 2;
    }
    const auto configuration = prepareConfigurationFolder();
    if (!configuration) return 1;
    // Held until the process ends.
    const quorvel::InstanceLock instanceLock(*configuration);
    if (!isOnlyInstance(instanceLock, *configuration)) return 0;

    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setQuitOnLastWindowClosed(false);
    quorvel::Application application(*configuration);
    return application.run();
}
