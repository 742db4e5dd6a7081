#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "ClipboardFormats.h"
#include "platform/Pasteboard.h"

namespace quorvel {

// Another client of the CLIPBOARD selection, on an X connection of its own, so that
// an owner that never answers holds up nobody but this client: every wait ends at the
// deadline. One request per object, on any one thread.
class X11ClipboardClient {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    X11ClipboardClient(Deadline deadline, std::size_t byteLimit);
    ~X11ClipboardClient();
    X11ClipboardClient(const X11ClipboardClient&) = delete;
    X11ClipboardClient& operator=(const X11ClipboardClient&) = delete;

    // The formats worth keeping (see formatsToCopy), or only the text among them; empty
    // when nobody owns the clipboard; none when the content could not be read whole
    // before the deadline and within the byte limit. Formats the owner offers but
    // refuses are left out.
    std::optional<ClipboardSnapshot> read(ClipboardContents contents = ClipboardContents::everything);
    // Asks the running clipboard manager, if any, to take over the clipboard's content
    // (the freedesktop SAVE_TARGETS request), calling `serve` while it waits so that this
    // process answers the manager's reads. True once the manager said it saved it.
    bool askManagerToSave(const std::function<void()>& serve);

private:
    enum class Transfer { received, refused, failed };
    struct EventFree {
        void operator()(xcb_generic_event_t* event) const;
    };
    using Event = std::unique_ptr<xcb_generic_event_t, EventFree>;

    std::uint32_t selectionOwner(std::uint32_t selection);
    std::optional<std::vector<std::string>> offeredTargets();
    Transfer convert(std::uint32_t target, std::vector<std::uint8_t>& bytes);
    bool readIncrementally(std::vector<std::uint8_t>& bytes);
    // Reads and deletes our property; false when it holds more than the bytes left.
    bool takeProperty(std::vector<std::uint8_t>& bytes, std::uint32_t* type = nullptr);
    Event nextEvent();
    std::uint32_t atom(const std::string& name);
    std::vector<std::string> atomNames(const std::vector<std::uint32_t>& atoms);

    Deadline deadline_;
    std::size_t bytesLeft_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0;
    std::uint32_t clipboard_ = 0;
    std::uint32_t property_ = 0;
    std::uint32_t incr_ = 0;
};

}  // namespace quorvel
