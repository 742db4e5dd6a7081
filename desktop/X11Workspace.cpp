#include "X11Workspace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "X11Ewmh.h"

namespace quorvel {

namespace {

// Source indication of a _NET_ACTIVE_WINDOW request: a pager or taskbar, that is a
// request on the user's behalf, which window managers honour without focus-stealing checks.
constexpr long kSourceIndicationPager = 2;

std::optional<std::string> windowClass(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return std::nullopt;
    std::optional<std::string> result;
    if (hint.res_class && *hint.res_class) result = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return result;
}

void askWindowManagerToActivate(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourceIndicationPager;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = None;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

X11Workspace::X11Workspace() {
    // Active while one of our windows has the focus. Qt's application state can stay
    // active when the focused window is destroyed; the focus window cannot.
    const auto update = [this] {
        const bool active = QGuiApplication::focusWindow() != nullptr;
        if (active == wasActive_) return;
        wasActive_ = active;
        if (active) {
            didBecomeActive.emit();
        } else {
            didResignActive.emit();
        }
    };
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, update);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, update);
}

bool X11Workspace::hasEwmhWindowManager() const { return ewmh::hasWindowManager(display_.get()); }

std::optional<X11Workspace::Window> X11Workspace::activeWindow() const {
    Display* display = display_.get();
    const Window root = DefaultRootWindow(display);
    if (hasEwmhWindowManager()) {
        const auto active = ewmh::cardinalProperty(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (active.empty() || active.front() == None) return std::nullopt;
        return active.front();
    }
    // No window manager: the focus may sit on a child of the application's top-level
    // window; walk up to the window that carries WM_CLASS.
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    Window window = focus;
    while (window != None && window != PointerRoot && window != root) {
        if (windowClass(display, window)) return window;
        Window rootReturn = None, parent = None;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &childCount)) break;
        if (children) XFree(children);
        window = parent;
    }
    return std::nullopt;
}

std::optional<RunningApplication> X11Workspace::describe(Window window) const {
    Display* display = display_.get();
    std::vector<unsigned long> pid;
    std::optional<std::string> identifier;
    // A window that closes while we ask describes nothing.
    const bool exists = display_.checked([&] {
        pid = ewmh::cardinalProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
        identifier = windowClass(display, window);
    });
    if (!exists) return std::nullopt;
    RunningApplication application;
    application.window = window;
    // Some clients do not name their process; the window is the target all the same.
    application.pid = pid.empty() ? 0 : static_cast<std::int64_t>(pid.front());
    application.identifier = identifier;
    application.name = identifier;
    return application;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
    if (!display_) return std::nullopt;
    const std::optional<Window> window = activeWindow();
    if (!window) return std::nullopt;
    return describe(*window);
}

bool X11Workspace::isClientWindow(Window window, bool ewmhWindowManager) const {
    if (window == None) return false;
    Display* display = display_.get();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    if (ewmhWindowManager) {
        // Managed windows, minimised ones included: activation brings those back. The
        // list lags behind a window that has just closed, hence the look at the window first.
        const auto clients = ewmh::cardinalProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
        return std::ranges::find(clients, window) != clients.end();
    }
    // Without a window manager only a mapped window can take the focus.
    return attributes.map_state == IsViewable;
}

bool X11Workspace::activate(const RunningApplication& application) {
    if (!display_) return false;
    const bool ewmhWindowManager = hasEwmhWindowManager();
    const Window window = application.window;
    if (!isClientWindow(window, ewmhWindowManager)) return false;
    Display* display = display_.get();
    return display_.checked([&] {
        if (ewmhWindowManager) {
            askWindowManagerToActivate(display, window);
        } else {
            XRaiseWindow(display, window);
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
    });
}

bool X11Workspace::isActive(const RunningApplication& application) const {
    const std::optional<RunningApplication> front = frontmostApplication();
    return front && *front == application;
}

bool X11Workspace::hasFinishedLaunching(const RunningApplication& application) const {
    return display_ && isClientWindow(application.window, hasEwmhWindowManager());
}

std::optional<std::string> X11Workspace::ownIdentifier() const {
    // Qt writes the application name into the class part of WM_CLASS of our windows.
    const QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

namespace {

QtMessageHandler handlerBeforeOpening = nullptr;

// Qt's "Unable to detect a web browser / a launcher" line: the callers of openUrl tell the
// user themselves, naming the address.
void withoutLauncherWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Unable to detect a "))) return;
    handlerBeforeOpening(type, context, message);
}

}  // namespace

bool X11Workspace::openUrl(const std::string& url) {
    handlerBeforeOpening = qInstallMessageHandler(withoutLauncherWarning);
    const bool opened = QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    qInstallMessageHandler(handlerBeforeOpening);
    return opened;
}

}  // namespace quorvel
