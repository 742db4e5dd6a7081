#pragma once

#include <QByteArray>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "X11Display.h"

namespace quorvel::e2e {

// Another X client's view of the CLIPBOARD selection, on a connection of its own:
// reads it as a paste target does. Call from the main thread; it runs this process's
// event loop while it waits, so that a clipboard owned here can answer.
class ForeignClipboardReader {
public:
    // The bytes of one target ("UTF8_STRING", "image/png", ...); none when the owner
    // refused or nobody owns the selection.
    std::optional<QByteArray> read(const std::string& target);
    // Whether any client owns the selection.
    bool hasOwner();
    // Takes the selection away from its owner without offering anything.
    void clear();

private:
    X11Display display_;
};

// Another X client that owns the CLIPBOARD selection and serves the given targets
// (name and bytes) from a thread of its own, as a separate application would.
class ForeignClipboardOwner {
public:
    using Targets = std::vector<std::pair<std::string, QByteArray>>;

    explicit ForeignClipboardOwner(Targets targets);
    ~ForeignClipboardOwner();
    ForeignClipboardOwner(const ForeignClipboardOwner&) = delete;
    ForeignClipboardOwner& operator=(const ForeignClipboardOwner&) = delete;

    // True once it owns the selection.
    bool waitUntilOwning();
    // Another client has taken the selection since.
    bool lostOwnership() const { return lost_; }

private:
    void serve();

    Targets targets_;
    X11Display display_;
    std::atomic<bool> owning_{false};
    std::atomic<bool> lost_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace quorvel::e2e
