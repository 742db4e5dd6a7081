#include <QApplication>
#include <cstdio>

#include "Application.h"
#include "ConfigurationFolder.h"
#include "X11Session.h"

int main(int argc, char** argv) {
    // Global shortcuts and pasting need an X11 server: say so plainly instead of
    // letting the toolkit fail later or pick another display system.
    if (!quorvel::x11DisplayAvailable()) {
        std::fprintf(stderr,
                     "quorvel: no X11 display available (DISPLAY is unset or cannot be opened); "
                     "Quorvel needs an X11 session.\n");
        return 2;
    }
    // Without an absolute XDG_CONFIG_HOME or HOME there is no place for the settings; the
    // current folder is not one.
    const auto configuration = quorvel::configurationFolder();
    if (!configuration) {
        std::fprintf(stderr,
                     "quorvel: cannot tell where to keep the settings: neither XDG_CONFIG_HOME nor HOME "
                     "is set to an absolute path.\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setQuitOnLastWindowClosed(false);
    quorvel::Application application(*configuration);
    return application.run();
}
