#include "X11KeyMonitors.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "X11InputDevices.h"
#include "X11KeyMap.h"
#include "X11KeySynthesizer.h"
#include "X11SynthesizedKeys.h"
#include "X11Windows.h"

namespace {
// Named before the X11 headers, which define KeyPress as a macro.
constexpr QEvent::Type kQtKeyPress = QEvent::KeyPress;
constexpr QEvent::Type kQtShortcutOverride = QEvent::ShortcutOverride;
}  // namespace

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace quorvel {

namespace {

constexpr std::uint32_t kX11LockMask = 1u << 1;

bool ourPopupIsOpen() {
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWindow* window) { return window->type() == Qt::Popup && window->isVisible(); });
}

template <typename Handler>
std::vector<std::uint64_t> idsOf(const std::map<std::uint64_t, Handler>& handlers) {
    std::vector<std::uint64_t> ids;
    ids.reserve(handlers.size());
    for (const auto& [id, handler] : handlers) ids.push_back(id);
    return ids;
}

}  // namespace

X11KeyMonitors::X11KeyMonitors(X11SynthesizedKeys& synthesized, MainLoop& loop)
    : synthesized_(synthesized), loop_(loop) {}

X11KeyMonitors::~X11KeyMonitors() {
    if (filterInstalled_) QCoreApplication::instance()->removeEventFilter(this);
}

Connection X11KeyMonitors::addGlobalMonitor(GlobalHandler handler) {
    if (!display_ && !openGlobalSource()) return Connection();
    const std::uint64_t id = handlers_.nextId++;
    handlers_.global.emplace(id, std::move(handler));
    updateGrabs();
    return Connection([this, id] {
        handlers_.global.erase(id);
        // The program sets its monitors up again by removing them and adding them anew: the
        // chords stay grabbed until the loop turns, so that none reaches the application in
        // front meanwhile.
        grabsUpdate_ = loop_.postAfter(Milliseconds(0), [this] { updateGrabs(); });
    });
}

void X11KeyMonitors::setGlobalChords(std::vector<KeyChord> chords) {
    globalChords_ = std::set<KeyChord>(chords.begin(), chords.end());
    updateGrabs();
}

// A grab of a chord the paste sends would take the paste from the target.
void X11KeyMonitors::updateGrabs() {
    if (!grabs_) return;
    std::set<KeyChord> grabbed;
    if (!handlers_.global.empty()) grabbed = globalChords_;
    for (const KeyChord& posted : X11KeySynthesizer::postedChords(display_->get())) grabbed.erase(posted);
    grabs_->set(grabbed);
}

Connection X11KeyMonitors::addLocalMonitor(LocalHandler handler) {
    if (!filterInstalled_) {
        QCoreApplication::instance()->installEventFilter(this);
        filterInstalled_ = true;
    }
    const std::uint64_t id = handlers_.nextId++;
    handlers_.local.emplace(id, std::move(handler));
    return Connection([this, id] { handlers_.local.erase(id); });
}

bool X11KeyMonitors::openGlobalSource() {
    auto display = std::make_unique<X11Display>();
    if (!*display) return false;
    Display* x = display->get();
    const unsigned long firstRequest = display->nextRequest();

    int eventBase = 0, errorBase = 0;
    if (!XQueryExtension(x, "XInputExtension", &xinputOpcode_, &eventBase, &errorBase)) return false;
    // 2.1 or later delivers raw events through the master keyboard, from every device.
    int major = 2, minor = 2;
    if (XIQueryVersion(x, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) return false;

    int xkbOpcode = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (!XkbQueryExtension(x, &xkbOpcode, &xkbEventBase_, &errorBase, &xkbMajor, &xkbMinor)) return false;
    XkbSelectEventDetails(x, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask, XkbModifierStateMask);
    // A chord held down then repeats as presses alone, with no release between them.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(x, True, &detectable);

    unsigned char maskBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(maskBits, XI_RawKeyPress);
    XISetMask(maskBits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof maskBits), maskBits};
    XISelectEvents(x, DefaultRootWindow(x), &mask, 1);

    // The state when we start: later changes arrive as notifications.
    XkbStateRec state{};
    if (XkbGetState(x, XkbUseCoreKbd, &state) == Success) modifierState_ = state.mods;
    char keymap[32];
    XQueryKeymap(x, keymap);
    keysDown_.clear();
    for (std::uint32_t keycode = 0; keycode < 256; ++keycode) {
        if ((keymap[keycode / 8] >> (keycode % 8)) & 1) keysDown_.insert(keycode);
    }

    xtestDevices_.clear();
    for (const X11Keyboard& keyboard : x11Keyboards(x)) {
        if (keyboard.isXTest) xtestDevices_.insert(keyboard.deviceId);
    }
    if (display->failedSince(firstRequest)) return false;

    display_ = std::move(display);
    grabs_ = std::make_unique<X11ChordGrabs>(*display_, loop_);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(x), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11KeyMonitors::readGlobalEvents);
    // The requests above may have queued events that the socket no longer announces.
    QTimer::singleShot(0, this, &X11KeyMonitors::readGlobalEvents);
    return true;
}

void X11KeyMonitors::readGlobalEvents() {
    if (!display_) return;
    Display* x = display_->get();
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == xkbEventBase_ + XkbEventCode) {
            const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
            if (xkb.any.xkb_type == XkbStateNotify) modifierState_ = xkb.state.mods;
            continue;
        }
        if (event.type == KeyPress) {
            handleGrabbedPress(event.xkey.keycode, event.xkey.state);
            continue;
        }
        // The release of a key that our grab held comes here, and never as a raw event.
        if (event.type == KeyRelease) {
            keysDown_.erase(event.xkey.keycode);
            continue;
        }
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != xinputOpcode_ || !XGetEventData(x, &cookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        const auto keycode = static_cast<std::uint32_t>(raw->detail);
        const int evtype = cookie.evtype;
        const int source = raw->sourceid;
        const bool repeatFlag = raw->flags & XIKeyRepeat;
        const Time time = raw->time;
        XFreeEventData(x, &cookie);
        if (evtype == XI_RawKeyPress) {
            // A window opened by this key presents the key's time to the window manager.
            recordGlobalKeyPressTime(time);
            handleRawPress(keycode, source, repeatFlag);
        } else if (evtype == XI_RawKeyRelease) {
            keysDown_.erase(keycode);
        }
    }
}

std::uint64_t X11KeyMonitors::modifierFlags(std::uint32_t x11State) const {
    std::uint64_t flags = X11KeyMap::macModifierFlags(x11State);
    if (x11State & kX11LockMask) flags |= ModifierFlag::capsLock;
    return flags;
}

// A chord we grab, or try to, acts only from what its grab delivers: one that another
// program holds is theirs, and does nothing here until the grab is granted.
void X11KeyMonitors::handleRawPress(std::uint32_t keycode, int sourceDevice, bool repeatFlag) {
    const std::optional<std::uint16_t> keyCode = X11KeyMap::macKeyCode(keycode);
    const std::uint64_t flags = modifierFlags(modifierState_);
    if (keyCode && grabs_->covers({*keyCode, flags & ModifierFlag::shortcutMask})) return;
    const bool repeat = repeatFlag || !keysDown_.insert(keycode).second;
    // Our own windows get the key through Qt, and the local monitors with it.
    if (!keyCode || ourWindowHasKeys()) return;

    KeyEvent event;
    event.keyCode = *keyCode;
    event.modifierFlags = flags;
    event.isRepeat = repeat;
    event.isSynthesized =
        !repeat && (xtestDevices_.empty() || xtestDevices_.contains(sourceDevice)) && synthesized_.claimPress(keycode);
    runGlobalHandlers(event);
}

// A grabbed chord takes the whole keyboard until its key is let go: it is given back at
// once. The server's auto-repeat takes the grab again with each repeated press. The
// press goes to the grab, never to a window, so the local monitors hear it here when
// one of our windows has the keys. Our own keys are never grabbed.
void X11KeyMonitors::handleGrabbedPress(std::uint32_t keycode, std::uint32_t x11State) {
    grabs_->releaseKeyboard();
    const std::optional<std::uint16_t> keyCode = X11KeyMap::macKeyCode(keycode);
    if (!keyCode) return;
    KeyEvent event;
    event.keyCode = *keyCode;
    event.modifierFlags = modifierFlags(x11State);
    event.isRepeat = !keysDown_.insert(keycode).second;
    if (ourWindowHasKeys()) {
        runLocalHandlers(event);
    } else {
        runGlobalHandlers(event);
    }
}

void X11KeyMonitors::runGlobalHandlers(const KeyEvent& event) {
    for (const std::uint64_t id : idsOf(handlers_.global)) {
        const auto entry = handlers_.global.find(id);
        if (entry == handlers_.global.end()) continue;
        const GlobalHandler handler = entry->second;
        handler(event);
    }
}

// Asks the server, not Qt: Qt learns of a focus change only when it reads the event,
// and keeps a window that lost the focus as its focus window for a moment more (in
// case the focus comes straight back). Going by Qt, a press made just after the focus
// left our window for another application reached no monitor at all. An open popup
// menu of ours takes the keys with a grab, wherever the focus is.
bool X11KeyMonitors::ourWindowHasKeys() const {
    if (ourPopupIsOpen()) return true;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display_->get(), &focus, &revertTo);
    if (focus == None || focus == PointerRoot) return false;
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [&](const QWindow* window) { return window->handle() && window->winId() == focus; });
}

bool X11KeyMonitors::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != kQtKeyPress && event->type() != kQtShortcutOverride) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const LocalPress press{key->timestamp(), key->nativeScanCode(), key->key(), false};
    const bool seen = press.timestamp == lastLocalPress_.timestamp && press.scanCode == lastLocalPress_.scanCode &&
                      press.key == lastLocalPress_.key;
    if (!seen) {
        lastLocalPress_ = press;
        lastLocalPress_.consumed = dispatchLocal(*key);
    }
    if (!lastLocalPress_.consumed) return false;
    // Accepting the shortcut check keeps a Qt shortcut from taking the key.
    event->accept();
    return true;
}

bool X11KeyMonitors::dispatchLocal(const QKeyEvent& key) {
    const std::optional<std::uint16_t> keyCode = X11KeyMap::macKeyCode(key.nativeScanCode());
    if (!keyCode || handlers_.local.empty()) return false;
    KeyEvent event;
    event.keyCode = *keyCode;
    event.modifierFlags = modifierFlags(key.nativeModifiers());
    event.isRepeat = key.isAutoRepeat();
    event.isSynthesized = !event.isRepeat && synthesized_.claimPress(key.nativeScanCode());
    return runLocalHandlers(event);
}

bool X11KeyMonitors::runLocalHandlers(const KeyEvent& event) {
    for (const std::uint64_t id : idsOf(handlers_.local)) {
        const auto entry = handlers_.local.find(id);
        if (entry == handlers_.local.end()) continue;
        const LocalHandler handler = entry->second;
        if (handler(event)) return true;
    }
    return false;
}

}  // namespace quorvel
