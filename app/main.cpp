#include <QApplication>
#include <cstdio>

#include "Application.h"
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
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setQuitOnLastWindowClosed(false);
    quorvel::Application application;
    return application.run();
}
