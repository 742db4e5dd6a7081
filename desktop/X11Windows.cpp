#include "X11Windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include <poll.h>

namespace {
// Named before the X11 headers, which define Expose as a macro.
constexpr QEvent::Type kQtExpose = QEvent::Expose;
}  // namespace

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "X11Display.h"
#include "X11Ewmh.h"
#include "common/WindowPlacement.h"

namespace quorvel {

namespace {

unsigned long globalKeyPressTime = 0;

// _NET_ACTIVE_WINDOW source indication: an application acting on the user's input.
constexpr long kSourceApplication = 1;

// How long the window manager is given to say how large the frame of a new window will be.
constexpr std::chrono::milliseconds kFrameExtentsWait{500};

// Qt's own connection, so that our requests reach the server after the ones Qt made for the
// same window (mapping it, above all). Null on other platforms.
Display* qtDisplay() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Qt keeps the user time on a window of its own when the window manager supports that.
Window userTimeWindow(Display* display, Window window) {
    const auto named = ewmh::cardinalProperty(display, window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
    return named.empty() || named.front() == None ? window : named.front();
}

void setUserTime(Display* display, Window window, unsigned long userTime) {
    const long value = static_cast<long>(userTime);
    XChangeProperty(display, userTimeWindow(display, window), atom(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

void requestActivation(Display* display, Window window, unsigned long userTime) {
    if (!ewmh::hasWindowManager(display)) {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, userTime);
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourceApplication;
    event.xclient.data.l[1] = static_cast<long>(userTime);
    event.xclient.data.l[2] = None;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The window manager names `window` as the active window.
bool isActive(Display* display, Window window) {
    const std::vector<unsigned long> active =
        ewmh::cardinalProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return !active.empty() && active.front() == window;
}

// The X server's time now: the time stamp of a property change on a window of a connection
// of our own (Qt's connection hands its events to Qt). 0 when the server cannot be reached.
unsigned long currentServerTime() {
    X11Display connection;
    Display* display = connection.get();
    if (!display) return 0;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, atom(display, "_QUORVEL_SERVER_TIME"), XA_CARDINAL, 32, PropModeAppend, nullptr,
                    0);
    XEvent event{};
    XWindowEvent(display, window, PropertyChangeMask, &event);
    XDestroyWindow(display, window);
    return event.xproperty.time;
}

bool supports(Display* display, const char* name) {
    const std::vector<unsigned long> supported =
        ewmh::cardinalProperty(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM);
    return std::ranges::find(supported, atom(display, name)) != supported.end();
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom); none while it has none.
std::optional<QMargins> frameExtents(Display* display, Window window) {
    const std::vector<unsigned long> extents =
        ewmh::cardinalProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() != 4) return std::nullopt;
    return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                    static_cast<int>(extents[3]));
}

// Waits until `property` changes on a window whose property changes the connection selected;
// false when it did not within `timeout`.
bool waitForPropertyChange(Display* display, Atom property, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == property) return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

// Asks the window manager to put on the unmapped `window` the frame extents it would give it.
void requestFrameExtents(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_REQUEST_FRAME_EXTENTS");
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

Rect toRect(const QRect& rect) {
    return Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

// The room the window manager's frame (title bar and borders) takes around `window`, as the
// window manager gives it; asked of it when the window was never shown. None without a window
// manager, or when the window manager does not answer in time.
QMargins frameMargins(QWidget& window) {
    Display* qt = qtDisplay();
    if (!qt) return {};
    const Window id = window.winId();
    // The window and its type and decoration hints reach the server before the window
    // manager is asked about them.
    XSync(qt, False);
    X11Display connection;
    Display* display = connection.get();
    if (!display || !ewmh::hasWindowManager(display)) return {};
    XSelectInput(display, id, PropertyChangeMask);
    // A window shown before keeps the extents it was given then.
    std::optional<QMargins> margins = frameExtents(display, id);
    if (!margins && supports(display, "_NET_REQUEST_FRAME_EXTENTS")) {
        requestFrameExtents(display, id);
        if (waitForPropertyChange(display, atom(display, "_NET_FRAME_EXTENTS"), kFrameExtentsWait)) {
            margins = frameExtents(display, id);
        }
    }
    return margins.value_or(QMargins());
}

// Asks for the focus once the window is on screen: a window manager ignores activation
// requests for windows it has not taken on yet, and the input focus can only go to a
// viewable window. Qt reports the window exposed after the server mapped it.
class PendingActivation final : public QObject {
public:
    PendingActivation(QWidget& window, unsigned long userTime)
        : QObject(&window), window_(*window.windowHandle()), userTime_(userTime) {
        setObjectName(kObjectName);
        window_.installEventFilter(this);
    }

    // The request still waiting on `window`, if any.
    static QObject* of(QWidget& window) { return window.findChild<QObject*>(kObjectName, Qt::FindDirectChildrenOnly); }

    void activateNow() {
        Display* display = qtDisplay();
        // Most window managers focus a window they map for a recent user action; asking
        // again later could take the focus back from a window the user went to meanwhile.
        // The window manager can name a window active that never received the input focus:
        // only a window that also has the focus is left alone.
        const bool focused = isActive(display, window_.winId()) && window_.isActive();
        if (!focused) requestActivation(display, window_.winId(), userTime_);
        XFlush(display);
        window_.removeEventFilter(this);
        deleteLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == kQtExpose && window_.isExposed()) activateNow();
        return false;
    }

private:
    static constexpr const char* kObjectName = "quorvel-pending-activation";

    QWindow& window_;
    unsigned long userTime_;
};

// Adds the panel states to the _NET_WM_STATE of a window that is not mapped yet, and asks
// for every desktop; the window manager reads both when it takes the window on. Qt adds
// its own states to the ones it finds there.
void addPanelStates(Display* display, Window window) {
    const Atom property = atom(display, "_NET_WM_STATE");
    std::vector<unsigned long> states = ewmh::cardinalProperty(display, window, "_NET_WM_STATE", XA_ATOM);
    for (const char* name :
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const Atom state = atom(display, name);
        if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
    }
    std::vector<long> data(states.begin(), states.end());
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    // Window managers that have no sticky state (openbox) put a window on every desktop
    // when it asks for the desktop 0xFFFFFFFF.
    const long allDesktops = 0xFFFFFFFF;
    XChangeProperty(display, window, atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);
}

// Gives the panel states before each mapping: a QShowEvent comes before Qt maps the window.
class PanelStates final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (Display* display = qtDisplay()) addPanelStates(display, static_cast<QWidget*>(watched)->winId());
        }
        return false;
    }
};

}  // namespace

unsigned long lastGlobalKeyPressTime() { return globalKeyPressTime; }

void recordGlobalKeyPressTime(unsigned long serverTime) { globalKeyPressTime = serverTime; }

void showAndActivate(QWidget& window, unsigned long userTime) {
    QWidget& topLevel = *window.window();
    Display* display = qtDisplay();
    if (!display || userTime == 0) {
        // Qt asks for activation with the time of the last event it saw, which is right for
        // a window opened from one of our own windows or menus.
        topLevel.show();
        topLevel.activateWindow();
        return;
    }
    delete PendingActivation::of(topLevel);  // a newer key press replaces an older one
    topLevel.winId();                        // creates the native window, which the request waits on
    auto* pending = new PendingActivation(topLevel, userTime);
    topLevel.show();
    // Qt gave the window the time of the last event it saw; the key press came later.
    setUserTime(display, topLevel.winId(), userTime);
    XFlush(display);
    if (topLevel.windowHandle()->isExposed()) pending->activateNow();
}

void showAndActivateNow(QWidget& window) {
    // The time of the request, not of the moment the window is mapped: should the user
    // activate another window meanwhile, the window manager keeps that one in front.
    showAndActivate(window, currentServerTime());
}

bool compositorRunning() {
    Display* display = qtDisplay();
    if (!display) return false;
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, atom(display, selection.constData())) != None;
}

void makeFloatingPanel(QWidget& window) {
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.installEventFilter(new PanelStates(&window));
}

void placeCentred(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QMargins margins = frameMargins(window);
    const QSize frame = window.size().grownBy(margins);
    const Point corner =
        openingPosition(toRect(screen->availableGeometry()), Size{double(frame.width()), double(frame.height())});
    // The geometry is the client area's: the frame's corner moved by the frame's margins.
    const QPoint client(qRound(corner.x) + margins.left(), qRound(corner.y) + margins.top());
    window.setGeometry(QRect(client, window.size()));
}

void setInputArea(QWidget& window, const QRect& area) {
    Display* display = qtDisplay();
    if (!display) return;
    XRectangle input{static_cast<short>(area.x()), static_cast<short>(area.y()),
                     static_cast<unsigned short>(area.width()), static_cast<unsigned short>(area.height())};
    XShapeCombineRectangles(display, window.winId(), ShapeInput, 0, 0, &input, 1, ShapeSet, Unsorted);
    XFlush(display);
}

}  // namespace quorvel
