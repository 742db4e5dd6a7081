/*
 * Reads the CLIPBOARD selection over a private xcb connection. A hidden window acts as requestor
 * and one property of it receives the data. read asks for TARGETS and then converts each format
 * worth keeping. convert sends ConvertSelection, waits for the matching SelectionNotify and takes
 * the property, switching to readIncrementally when the owner answers with INCR. Every wait goes
 * through nextEvent, which ends at the deadline. Every byte taken counts against bytesLeft_, which
 * is shared by all formats of one read.
 */
#include "X11ClipboardClient.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ClipboardFormats.h"

namespace quorvel {

namespace {

// xcb allocates replies with malloc and the caller must free them; this owner frees each one on
// every return path.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> own(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

std::vector<std::uint8_t> latin1ToUtf8(const std::vector<std::uint8_t>& latin1) {
    std::vector<std::uint8_t> utf8;
    utf8.reserve(latin1.size());
    for (const std::uint8_t byte : latin1) {
        // Latin-1 maps each byte to the code point of the same value: one UTF-8 byte below 0x80,
        // two from 0x80 up. For example, 0xE9 becomes 0xC3 0xA9.
        if (byte < 0x80) {
            utf8.push_back(byte);
        } else {
            utf8.push_back(static_cast<std::uint8_t>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<std::uint8_t>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

// The top bit marks an event another client sent with SendEvent, as selection owners send
// SelectionNotify; masking it lets those events match by type.
std::uint8_t eventType(const xcb_generic_event_t& event) { return event.response_type & 0x7F; }

// How often the hand-over lets this process serve the manager's reads, in milliseconds.
constexpr int kServeInterval = 5;

}  // namespace

void X11ClipboardClient::EventFree::operator()(xcb_generic_event_t* event) const { std::free(event); }

X11ClipboardClient::X11ClipboardClient(Deadline deadline, std::size_t byteLimit)
    : deadline_(deadline), bytesLeft_(byteLimit) {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    // On failure the window and atoms stay zero; each public call checks the error first and sends
    // nothing.
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps to the screen xcb_connect reported, so the window sits on that screen's root.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    window_ = xcb_generate_id(connection_);
    // Property changes tell when the next piece of an incremental transfer is there.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A 1x1 input-only window, never mapped here, that serves only as requestor and holder of the
    // property.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    clipboard_ = atom("CLIPBOARD");
    property_ = atom("QUORVEL_CLIPBOARD_COPY");
    incr_ = atom("INCR");
}

X11ClipboardClient::~X11ClipboardClient() { xcb_disconnect(connection_); }

std::optional<ClipboardSnapshot> X11ClipboardClient::read(ClipboardContents contents) {
    if (xcb_connection_has_error(connection_)) return std::nullopt;
    // With no owner the result is an empty snapshot, not a failure.
    if (selectionOwner(clipboard_) == XCB_NONE) return ClipboardSnapshot{};
    const std::optional<std::vector<std::string>> targets = offeredTargets();
    if (!targets) return std::nullopt;

    ClipboardSnapshot snapshot;
    for (const FormatToCopy& format : formatsToCopy(*targets)) {
        if (contents == ClipboardContents::text && format.mimeType != kPlainTextType) continue;
        std::vector<std::uint8_t> bytes;
        const Transfer transfer = convert(atom(format.target), bytes);
        // A failure in any one format fails the whole read, so a partial snapshot never comes
        // back; a refusal only skips that format.
        if (transfer == Transfer::failed) return std::nullopt;
        if (transfer == Transfer::refused) continue;
        // takeProperty keeps the collected bytes within bytesLeft_, so this subtraction never goes
        // below zero.
        bytesLeft_ -= bytes.size();
        snapshot.push_back({format.mimeType, format.latin1 ? latin1ToUtf8(bytes) : std::move(bytes)});
    }
    return snapshot;
}

bool X11ClipboardClient::askManagerToSave(const std::function<void()>& serve) {
    if (xcb_connection_has_error(connection_)) return false;
    const std::uint32_t manager = atom("CLIPBOARD_MANAGER");
    if (selectionOwner(manager) == XCB_NONE) return false;
    // Without a list of targets in the property the manager saves every target offered.
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, manager, atom("SAVE_TARGETS"), property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    // nextEvent is not used here because its poll would wait until the deadline without calling
    // serve. This loop drains pending events, then waits at most kServeInterval.
    while (std::chrono::steady_clock::now() < deadline_ && !xcb_connection_has_error(connection_)) {
        serve();
        while (Event event{xcb_poll_for_event(connection_)}) {
            if (eventType(*event) != XCB_SELECTION_NOTIFY) continue;
            const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            // A property of None is the manager's refusal; any other property means it saved.
            if (notify.requestor == window_ && notify.selection == manager) return notify.property != XCB_NONE;
        }
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&descriptor, 1, kServeInterval);
    }
    return false;
}

std::uint32_t X11ClipboardClient::selectionOwner(std::uint32_t selection) {
    const auto reply =
        own(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    // A failed request counts the same as no owner.
    return reply ? reply->owner : XCB_NONE;
}

std::optional<std::vector<std::string>> X11ClipboardClient::offeredTargets() {
    std::vector<std::uint8_t> bytes;
    if (convert(atom("TARGETS"), bytes) != Transfer::received) return std::nullopt;
    // TARGETS is a list of 32-bit atoms, and a trailing partial atom is dropped. For example, 40
    // bytes give 10 atoms.
    std::vector<std::uint32_t> atoms(bytes.size() / sizeof(std::uint32_t));
    std::memcpy(atoms.data(), bytes.data(), atoms.size() * sizeof(std::uint32_t));
    return atomNames(atoms);
}

X11ClipboardClient::Transfer X11ClipboardClient::convert(std::uint32_t target, std::vector<std::uint8_t>& bytes) {
    // Deleting first means a value left by an earlier conversion is never read as this answer.
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    while (Event event = nextEvent()) {
        if (eventType(*event) != XCB_SELECTION_NOTIFY) continue;
        const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        // Only the answer to this request counts; any other notify is discarded.
        if (notify.requestor != window_ || notify.target != target) continue;
        if (notify.property == XCB_NONE) return Transfer::refused;
        std::uint32_t type = XCB_NONE;
        // takeProperty deletes the property as it reads it. For INCR that deletion tells the owner
        // to send the first piece.
        if (!takeProperty(bytes, &type)) return Transfer::failed;
        if (type != incr_) return Transfer::received;
        // Too large for one property: the owner sends it in pieces, announcing at least this many bytes.
        std::uint32_t announced = 0;
        // The INCR value is one 32-bit size. Any other length leaves announced at zero, and the
        // pieces are still bounded by takeProperty.
        if (bytes.size() == sizeof announced) std::memcpy(&announced, bytes.data(), sizeof announced);
        bytes.clear();
        // An announced size over the budget fails at once, before any piece is fetched.
        if (announced > bytesLeft_) return Transfer::failed;
        return readIncrementally(bytes) ? Transfer::received : Transfer::failed;
    }
    return Transfer::failed;
}

bool X11ClipboardClient::readIncrementally(std::vector<std::uint8_t>& bytes) {
    // Deleting the announcement asked for the first piece, deleting each piece asks for
    // the next; an empty piece ends the transfer.
    while (Event event = nextEvent()) {
        if (eventType(*event) != XCB_PROPERTY_NOTIFY) continue;
        const auto& change = *reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        // Only a new value on our property is a piece. The delete notifications that takeProperty
        // causes are skipped.
        if (change.window != window_ || change.atom != property_ || change.state != XCB_PROPERTY_NEW_VALUE) continue;
        const std::size_t before = bytes.size();
        if (!takeProperty(bytes)) return false;
        if (bytes.size() == before) return true;
    }
    // nextEvent gives null at the deadline or on a connection error, so an owner that stops
    // sending fails the transfer.
    return false;
}

bool X11ClipboardClient::takeProperty(std::vector<std::uint8_t>& bytes, std::uint32_t* type) {
    // The room left is the remaining budget minus the pieces already collected in this transfer.
    const std::size_t room = bytesLeft_ - bytes.size();
    // Asks for one word more than the room, so an oversized value shows up as length or
    // bytes_after and is never cut silently. With room 10 it asks for 3 words (12 bytes); an
    // 11-byte value then fails.
    const auto words = static_cast<std::uint32_t>(std::min<std::size_t>(room / 4 + 1, UINT32_MAX));
    // The 1 asks the server to delete the property after reading, which it does only when the
    // whole value was returned.
    const auto reply = own(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
        nullptr));
    if (!reply) return false;
    if (type) *type = reply->type;
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    if (reply->bytes_after > 0 || length > room) return false;
    const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    bytes.insert(bytes.end(), value, value + length);
    return true;
}

X11ClipboardClient::Event X11ClipboardClient::nextEvent() {
    for (;;) {
        if (Event event{xcb_poll_for_event(connection_)}) return event;
        if (xcb_connection_has_error(connection_)) return nullptr;
        // Rounded up, so the wait never ends a fraction of a millisecond before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        // Zero or less means the deadline has passed.
        if (left.count() <= 0) return nullptr;
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // poll's result is ignored; the loop checks the queue again and recomputes the time left.
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

std::uint32_t X11ClipboardClient::atom(const std::string& name) {
    const auto reply = own(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::vector<std::string> X11ClipboardClient::atomNames(const std::vector<std::uint32_t>& atoms) {
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    // All requests go out before any reply is awaited, so the lookups cost one round trip instead
    // of one per atom.
    for (const std::uint32_t each : atoms) cookies.push_back(xcb_get_atom_name(connection_, each));
    std::vector<std::string> names;
    for (const xcb_get_atom_name_cookie_t cookie : cookies) {
        const auto reply = own(xcb_get_atom_name_reply(connection_, cookie, nullptr));
        // An atom whose name cannot be fetched is left out, so there may be fewer names than
        // atoms.
        if (!reply) continue;
        names.emplace_back(xcb_get_atom_name_name(reply.get()),
                           static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

}  // namespace quorvel
