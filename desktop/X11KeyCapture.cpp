#include "X11KeyCapture.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <optional>

#include "X11KeyMap.h"

#include <X11/Xlib.h>

namespace quorvel {

namespace {

const char* refusalReason(int grabStatus) {
    switch (grabStatus) {
        case AlreadyGrabbed: return "another application is holding the keyboard";
        case GrabFrozen: return "another application has frozen the keyboard";
        case GrabNotViewable: return "the window is not shown";
        default: return "the X server refused to hand over the keyboard";
    }
}

}  // namespace

X11KeyCapture::X11KeyCapture() = default;

X11KeyCapture::~X11KeyCapture() { release(); }

KeyCapture::Started X11KeyCapture::start(Handler handler) {
    release();
    if (!display_) {
        auto display = std::make_unique<X11Display>();
        if (!*display) return {Connection(), "the X server cannot be reached"};
        display_ = std::move(display);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_->get()), QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &X11KeyCapture::readEvents);
    }
    Display* x = display_->get();
    const int status = XGrabKeyboard(x, grabWindow(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status != GrabSuccess) return {Connection(), refusalReason(status)};

    handler_ = std::move(handler);
    readModifierKeys(x);
    // Keys that came with the grab's reply are queued already: the socket will not announce them.
    QTimer::singleShot(0, this, &X11KeyCapture::readEvents);
    const std::uint64_t generation = ++generation_;
    return {Connection([this, generation] {
                if (generation == generation_) release();
            }),
            ""};
}

void X11KeyCapture::readModifierKeys(Display* x) {
    leftOutKeys_ = X11KeyMap::altGrKeys(x);
    modifiers_.clear();
    for (const auto& [keycode, mask] : X11KeyMap::modifierMasks(x)) {
        if (const std::uint64_t modifier = X11KeyMap::macModifierFlags(mask)) {
            modifiers_[keycode] = modifier;
        } else {
            leftOutKeys_.insert(keycode);
        }
    }
}

unsigned long X11KeyCapture::grabWindow() const {
    const QWindow* focused = QGuiApplication::focusWindow();
    // Only on the xcb platform is a window id an X window.
    if (focused && QGuiApplication::platformName() == QLatin1String("xcb")) return focused->winId();
    return DefaultRootWindow(display_->get());
}

void X11KeyCapture::readEvents() {
    Display* x = display_->get();
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        if (!handler_ || (event.type != KeyPress && event.type != KeyRelease)) continue;
        if (leftOutKeys_.contains(event.xkey.keycode)) continue;
        const std::optional<std::uint16_t> keyCode = X11KeyMap::macKeyCode(event.xkey.keycode);
        if (!keyCode) continue;
        const auto modifier = modifiers_.find(event.xkey.keycode);
        const CapturedKey key{event.type == KeyPress ? CapturedKey::Kind::down : CapturedKey::Kind::up, *keyCode,
                              modifier == modifiers_.end() ? 0 : modifier->second};
        // The handler may end the capture; the keys after that are dropped.
        const Handler handler = handler_;
        handler(key);
    }
}

void X11KeyCapture::release() {
    if (!handler_) return;
    handler_ = nullptr;
    // Waits for the server: the desktop's keyboard must be free when this returns.
    XUngrabKeyboard(display_->get(), CurrentTime);
    XSync(display_->get(), False);
}

}  // namespace quorvel
