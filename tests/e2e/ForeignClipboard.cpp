#include "ForeignClipboard.h"

#include <poll.h>

#include <climits>

#include "support/QtPolling.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvel::e2e {

using namespace std::chrono_literals;

namespace {

constexpr auto kTimeout = 5s;

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

Atom clipboardAtom(Display* display) { return atom(display, "CLIPBOARD"); }

}  // namespace

std::optional<QByteArray> ForeignClipboardReader::read(const std::string& target) {
    Display* display = display_.get();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = atom(display, "QUORVEL_TEST_TRANSFER");
    XConvertSelection(display, clipboardAtom(display), atom(display, target.c_str()), property, window, CurrentTime);
    XFlush(display);

    XEvent event{};
    const bool answered =
        waitUntil([&] { return XCheckTypedWindowEvent(display, window, SelectionNotify, &event) == True; }, kTimeout);
    std::optional<QByteArray> bytes;
    if (answered && event.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                               &count, &remaining, &data) == Success &&
            format == 8 && data) {
            bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        }
        if (data) XFree(data);
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    return bytes;
}

bool ForeignClipboardReader::hasOwner() {
    return XGetSelectionOwner(display_.get(), clipboardAtom(display_.get())) != None;
}

void ForeignClipboardReader::clear() {
    XSetSelectionOwner(display_.get(), clipboardAtom(display_.get()), None, CurrentTime);
    XSync(display_.get(), False);
}

ForeignClipboardOwner::ForeignClipboardOwner(Targets targets) : targets_(std::move(targets)) {
    thread_ = std::thread([this] { serve(); });
}

ForeignClipboardOwner::~ForeignClipboardOwner() {
    stop_ = true;
    thread_.join();
}

bool ForeignClipboardOwner::waitUntilOwning() {
    return waitUntil([&] { return owning_.load(); }, kTimeout);
}

void ForeignClipboardOwner::serve() {
    Display* display = display_.get();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = clipboardAtom(display);
    const Atom targetsAtom = atom(display, "TARGETS");
    std::vector<Atom> offered{targetsAtom};
    for (const auto& [name, bytes] : targets_) offered.push_back(atom(display, name.c_str()));

    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XSync(display, False);
    owning_ = XGetSelectionOwner(display, clipboard) == window;

    while (!stop_) {
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, 10);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionClear) {
                lost_ = true;
                continue;
            }
            if (event.type != SelectionRequest) continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            const Atom property = request.property != None ? request.property : request.target;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            reply.property = None;
            if (request.target == targetsAtom) {
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered.data()),
                                static_cast<int>(offered.size()));
                reply.property = property;
            } else {
                for (std::size_t i = 0; i < targets_.size(); ++i) {
                    if (offered[i + 1] != request.target) continue;
                    const QByteArray& bytes = targets_[i].second;
                    XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    static_cast<int>(bytes.size()));
                    reply.property = property;
                }
            }
            XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
        }
    }
    XDestroyWindow(display, window);
    XSync(display, False);
}

}  // namespace quorvel::e2e
