/*
 * Plays the other X11 clients a clipboard test meets, each on a connection of its own: a reader
 * that converts the CLIPBOARD to one target, an owner that holds it on a thread and answers
 * requests (in INCR pieces when asked), a watcher that records what each new owner offers, and a
 * clipboard manager that saves the clipboard on SAVE_TARGETS and then serves it. The three thread
 * classes start their thread in the constructor, set an atomic flag once ready for their
 * waitUntil… method to poll, and loop on short poll waits until the destructor sets stop_ and
 * joins. Owners and manager share answer and offeredAtoms, whose list puts TARGETS first and
 * target i at index i + 1.
 */
#include "ForeignClipboard.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <string_view>

#include "SelectionReply.h"
#include "support/QtPolling.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace quorvel::e2e {

using namespace std::chrono_literals;

namespace {

using Targets = ForeignClipboardOwner::Targets;

// Bounds each selection conversion and each wait for a thread to be ready.
constexpr auto kTimeout = 5s;

// With only_if_exists False the server creates a missing atom, so a target name it has never seen
// still gets an id.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

Atom clipboardAtom(Display* display) { return atom(display, "CLIPBOARD"); }

// Copies and frees the Xlib string; empty when the server has no name for the atom.
std::string atomName(Display* display, Atom atom) {
    char* name = XGetAtomName(display, atom);
    std::string text = name ? name : "";
    if (name) XFree(name);
    return text;
}

// A 1x1 window that is never mapped: only an endpoint for selection events and transfer
// properties.
Window createWindow(Display* display) {
    return XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
}

// What a thread with a connection of its own does while it waits: sleep until the
// server sends something, or briefly.
void waitOnConnection(Display* display) {
    // Returns on readable data or after 5 ms, so the loops that call it re-check their stop flags
    // and deadlines at least that often.
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    poll(&descriptor, 1, 5);
}

struct Transfer {
    int format = 0;
    QByteArray data;  // for format 32, Xlib's array of long
};

// Converts a selection to one target for `window` and takes the result, calling
// `idle` while it waits; none when refused or not answered in time.
std::optional<Transfer> convert(Display* display, Window window, Atom selection, Atom target,
                                const std::function<void()>& idle) {
    // One fixed property name is enough because each connection runs one conversion at a time on
    // its own window.
    const Atom property = atom(display, "QUORVEL_TEST_TRANSFER");
    XConvertSelection(display, selection, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event{};
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    bool answered = false;
    // XCheckTypedWindowEvent does not block and leaves other events queued, so `idle` decides how
    // the wait is spent.
    while (!(answered = XCheckTypedWindowEvent(display, window, SelectionNotify, &event) == True) &&
           std::chrono::steady_clock::now() < deadline) {
        idle();
    }
    // A None property in SelectionNotify is the owner's refusal.
    if (!answered || event.xselection.property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<Transfer> transfer;
    // Deletes the property as it reads it, asking for up to LONG_MAX / 4 32-bit units so the whole
    // property comes at once. An INCR reply is not followed: it arrives as one format-32 item that
    // bytesOf rejects.
    if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) == Success &&
        data) {
        // Xlib hands format-32 data back as longs, so three atoms take 24 bytes where long is 8
        // bytes.
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        transfer =
            Transfer{format, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count * unit))};
    }
    if (data) XFree(data);
    return transfer;
}

std::optional<QByteArray> bytesOf(const std::optional<Transfer>& transfer) {
    // Only 8-bit data counts as content bytes.
    if (!transfer || transfer->format != 8) return std::nullopt;
    return transfer->data;
}

// TARGETS, then the atom of each target, in order.
std::vector<Atom> offeredAtoms(Display* display, const Targets& targets) {
    std::vector<Atom> offered{atom(display, "TARGETS")};
    for (const auto& [name, bytes] : targets) offered.push_back(atom(display, name.c_str()));
    return offered;
}

// Waits until the requestor has deleted the property, asking for the next piece; a
// requestor that gave up holds up the owner for a second.
bool waitForDeletion(Display* display, Window requestor, Atom property) {
    // One second per piece; a requestor that stops deleting ends the transfer.
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        while (XCheckTypedWindowEvent(display, requestor, PropertyNotify, &event)) {
            if (event.xproperty.atom == property && event.xproperty.state == PropertyDelete) return true;
        }
        waitOnConnection(display);
    }
    return false;
}

// Sends bytes in pieces: first the announcement of their size, then each piece once
// the requestor has deleted the last one, then an empty piece.
void sendInPieces(Display* display, const XSelectionRequestEvent& request, Atom property, const QByteArray& bytes,
                  int piece) {
    // Without PropertyChangeMask on the requestor's window this connection would get no
    // PropertyNotify to wait on.
    XSelectInput(display, request.requestor, PropertyChangeMask);
    const long size = bytes.size();
    // The INCR announcement: one 32-bit item holding the total size, sent before the reply that
    // starts the transfer.
    XChangeProperty(display, request.requestor, property, atom(display, "INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    replyToSelectionRequest(display, request, property);
    // With 10 bytes and piece 4 the pieces are 4, 4 and 2, then at offset 12 the clamp gives 0 and
    // the empty piece ends it; 8 bytes give 4, 4, then the empty piece.
    for (qsizetype offset = 0;; offset += piece) {
        if (!waitForDeletion(display, request.requestor, property)) break;
        const auto length = static_cast<int>(std::clamp<qsizetype>(bytes.size() - offset, 0, piece));
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.constData() + offset), length);
        XFlush(display);
        if (length == 0) break;
    }
    XSelectInput(display, request.requestor, NoEventMask);
}

// Answers a request for a selection that holds `targets`, as its owner; content
// larger than a non-zero `piece` goes in pieces.
void answer(Display* display, const XSelectionRequestEvent& request, const Targets& targets,
            const std::vector<Atom>& offered, int piece = 0) {
    // A requestor that names no property gets the reply in a property named after the target.
    const Atom property = request.property != None ? request.property : request.target;
    // A TARGETS request gets the whole offered list as 32-bit ATOMs.
    if (request.target == offered[0]) {
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
        replyToSelectionRequest(display, request, property);
        return;
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (offered[i + 1] != request.target) continue;
        const QByteArray& bytes = targets[i].second;
        // Pieces only when `piece` is set and the content exceeds it; otherwise one property holds
        // everything.
        if (piece > 0 && bytes.size() > piece) {
            sendInPieces(display, request, property, bytes, piece);
            return;
        }
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()));
        replyToSelectionRequest(display, request, property);
        return;
    }
    // A target not offered is refused with None.
    replyToSelectionRequest(display, request, None);
}

// Every content target of the clipboard, as a clipboard manager saves it.
Targets copyClipboard(Display* display, Window window, const std::function<void()>& idle) {
    // Targets that describe the selection or act on it rather than carrying content.
    constexpr std::array<std::string_view, 7> kNotContent = {
        "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY"};
    Targets saved;
    const std::optional<Transfer> targets =
        convert(display, window, clipboardAtom(display), atom(display, "TARGETS"), idle);
    // No TARGETS answer, or one not of 32-bit atoms, saves nothing.
    if (!targets || targets->format != 32) return saved;
    const auto* atoms = reinterpret_cast<const long*>(targets->data.constData());
    for (std::size_t i = 0; i < targets->data.size() / sizeof(long); ++i) {
        const std::string name = atomName(display, static_cast<Atom>(atoms[i]));
        if (std::find(kNotContent.begin(), kNotContent.end(), name) != kNotContent.end()) continue;
        // A target whose conversion fails or is not 8-bit is left out of the copy.
        const auto bytes = bytesOf(convert(display, window, clipboardAtom(display), static_cast<Atom>(atoms[i]), idle));
        if (bytes) saved.emplace_back(name, *bytes);
    }
    return saved;
}

}  // namespace

std::optional<QByteArray> ForeignClipboardReader::read(const std::string& target) {
    Display* display = display_.get();
    const Window window = createWindow(display);
    const std::optional<QByteArray> bytes =
        bytesOf(convert(display, window, clipboardAtom(display), atom(display, target.c_str()), pumpEvents));
    // Destroyed and synced so the temporary window does not outlive the call.
    XDestroyWindow(display, window);
    XSync(display, False);
    return bytes;
}

bool ForeignClipboardReader::hasOwner() {
    return XGetSelectionOwner(display_.get(), clipboardAtom(display_.get())) != None;
}

void ForeignClipboardReader::clear() {
    // Giving the CLIPBOARD to None takes it from whoever holds it; that owner gets SelectionClear.
    XSetSelectionOwner(display_.get(), clipboardAtom(display_.get()), None, CurrentTime);
    XSync(display_.get(), False);
}

ForeignClipboardOwner::ForeignClipboardOwner(Targets targets, Answers answers, int piece)
    : targets_(std::move(targets)), answers_(answers), piece_(piece) {
    // Started in the body, after targets_, answers_ and piece_ are set, since serve reads them at
    // once.
    thread_ = std::thread([this] { serve(); });
}

ForeignClipboardOwner::~ForeignClipboardOwner() {
    // serve sees the flag within one 5 ms poll, so the join does not wait long.
    stop_ = true;
    thread_.join();
}

bool ForeignClipboardOwner::waitUntilOwning() {
    return waitUntil([&] { return owning_.load(); }, kTimeout);
}

std::vector<std::string> ForeignClipboardOwner::requests() const {
    // A copy under the lock, since serve appends on its own thread.
    const std::lock_guard lock(mutex_);
    return requests_;
}

void ForeignClipboardOwner::serve() {
    Display* display = display_.get();
    const Window window = createWindow(display);
    const Atom clipboard = clipboardAtom(display);
    const std::vector<Atom> offered = offeredAtoms(display, targets_);

    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XSync(display, False);
    // Set only when the server confirms the ownership; waitUntilOwning polls it.
    owning_ = XGetSelectionOwner(display, clipboard) == window;

    while (!stop_) {
        waitOnConnection(display);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Losing the clipboard is recorded, but the loop keeps serving requests that still
            // arrive.
            if (event.type == SelectionClear) {
                lost_ = true;
                continue;
            }
            if (event.type != SelectionRequest) continue;
            {
                const std::lock_guard lock(mutex_);
                // Each request is recorded whatever Answers says, so a test sees what was asked
                // for even when unanswered.
                requests_.push_back(atomName(display, event.xselectionrequest.target));
            }
            // With any other Answers value the request gets no reply and the requestor waits until
            // it gives up.
            if (answers_ == Answers::always) answer(display, event.xselectionrequest, targets_, offered, piece_);
        }
    }
    XDestroyWindow(display, window);
    XSync(display, False);
}

ClipboardHistoryReader::ClipboardHistoryReader() {
    thread_ = std::thread([this] { watch(); });
}

ClipboardHistoryReader::~ClipboardHistoryReader() {
    stop_ = true;
    thread_.join();
}

bool ClipboardHistoryReader::waitUntilWatching() {
    return waitUntil([&] { return watching_.load(); }, kTimeout);
}

std::vector<ClipboardHistoryReader::Entry> ClipboardHistoryReader::entries() const {
    const std::lock_guard lock(mutex_);
    return entries_;
}

void ClipboardHistoryReader::watch() {
    Display* display = display_.get();
    int eventBase = 0, errorBase = 0;
    // Without XFixes watching_ stays false and waitUntilWatching fails after the timeout.
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return;
    const Window window = createWindow(display);
    const Atom clipboard = clipboardAtom(display);
    XFixesSelectSelectionInput(display, window, clipboard, XFixesSetSelectionOwnerNotifyMask);
    XSync(display, False);
    // Set after XSync, so the server has registered the event selection before a test relies on
    // it.
    watching_ = true;

    const auto idle = [display] { waitOnConnection(display); };
    while (!stop_) {
        waitOnConnection(display);
        while (!stop_ && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != eventBase + XFixesSelectionNotify) continue;
            // An owner of None means the clipboard was emptied; no entry is recorded.
            if (reinterpret_cast<const XFixesSelectionNotifyEvent&>(event).owner == None) continue;
            // Asks the new owner for its text and for the password-manager hint; each is none when
            // refused or not 8-bit.
            Entry entry{bytesOf(convert(display, window, clipboard, atom(display, "UTF8_STRING"), idle)),
                        bytesOf(convert(display, window, clipboard, atom(display, "x-kde-passwordManagerHint"), idle))};
            const std::lock_guard lock(mutex_);
            entries_.push_back(std::move(entry));
        }
    }
    XDestroyWindow(display, window);
    XSync(display, False);
}

ClipboardManager::ClipboardManager() {
    thread_ = std::thread([this] { serve(); });
}

ClipboardManager::~ClipboardManager() {
    stop_ = true;
    thread_.join();
}

bool ClipboardManager::waitUntilRunning() {
    return waitUntil([&] { return running_.load(); }, kTimeout);
}

void ClipboardManager::serve() {
    Display* display = display_.get();
    const Window window = createWindow(display);
    const Atom manager = atom(display, "CLIPBOARD_MANAGER");
    const Atom saveTargets = atom(display, "SAVE_TARGETS");
    const Atom clipboard = clipboardAtom(display);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    XSync(display, False);
    // running_ only when the server confirms this window owns CLIPBOARD_MANAGER.
    running_ = XGetSelectionOwner(display, manager) == window;

    Targets saved;
    // Until a save, only TARGETS is offered.
    std::vector<Atom> offered = offeredAtoms(display, saved);
    const auto idle = [display] { waitOnConnection(display); };
    while (!stop_) {
        waitOnConnection(display);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != SelectionRequest) continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            // After a save this window owns the CLIPBOARD, so its requests are served from the
            // saved copy.
            if (request.selection == clipboard) {
                answer(display, request, saved, offered);
            } else if (request.target == saveTargets) {
                // Everything copied before the answer: the owner may quit as soon as it has it.
                saved = copyClipboard(display, window, idle);
                offered = offeredAtoms(display, saved);
                // Taking the CLIPBOARD keeps the saved content available once the first owner
                // quits.
                XSetSelectionOwner(display, clipboard, window, CurrentTime);
                ++saves_;
                // Replying with the request's own property tells the owner the save succeeded.
                replyToSelectionRequest(display, request, request.property);
            } else {
                // Any other request to the manager is refused.
                replyToSelectionRequest(display, request, None);
            }
        }
    }
    XDestroyWindow(display, window);
    XSync(display, False);
}

}  // namespace quorvel::e2e
