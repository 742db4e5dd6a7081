#pragma once

#include <QByteArray>
#include <atomic>
#include <mutex>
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
// (name and bytes) from a thread of its own, as a separate application would; or,
// hung, never answers a request at all. Given a piece size, it sends larger content
// in pieces of that size (the INCR transfer).
class ForeignClipboardOwner {
public:
    using Targets = std::vector<std::pair<std::string, QByteArray>>;
    enum class Answers { always, never };

    explicit ForeignClipboardOwner(Targets targets, Answers answers = Answers::always, int piece = 0);
    ~ForeignClipboardOwner();
    ForeignClipboardOwner(const ForeignClipboardOwner&) = delete;
    ForeignClipboardOwner& operator=(const ForeignClipboardOwner&) = delete;

    // True once it owns the selection.
    bool waitUntilOwning();
    // Another client has taken the selection since.
    bool lostOwnership() const { return lost_; }
    // The targets asked for, in order (TARGETS included).
    std::vector<std::string> requests() const;

private:
    void serve();

    Targets targets_;
    Answers answers_;
    int piece_;
    X11Display display_;
    std::atomic<bool> owning_{false};
    std::atomic<bool> lost_{false};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A clipboard-history tool: copies the text of every new clipboard content at once,
// with the owner's password-manager hint, from a thread of its own.
class ClipboardHistoryReader {
public:
    struct Entry {
        std::optional<QByteArray> text;
        std::optional<QByteArray> passwordManagerHint;
    };

    ClipboardHistoryReader();
    ~ClipboardHistoryReader();
    ClipboardHistoryReader(const ClipboardHistoryReader&) = delete;
    ClipboardHistoryReader& operator=(const ClipboardHistoryReader&) = delete;

    // True once it watches the clipboard.
    bool waitUntilWatching();
    std::vector<Entry> entries() const;

private:
    void watch();

    X11Display display_;
    std::atomic<bool> watching_{false};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::thread thread_;
};

// A clipboard manager (the freedesktop CLIPBOARD_MANAGER selection): asked to save
// the clipboard (SAVE_TARGETS), it copies every target of the clipboard's owner, then
// owns the clipboard itself and serves the copy, from a thread of its own.
class ClipboardManager {
public:
    ClipboardManager();
    ~ClipboardManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // True once it owns the manager selection.
    bool waitUntilRunning();
    // How many save requests it has answered.
    int saves() const { return saves_; }

private:
    void serve();

    X11Display display_;
    std::atomic<bool> running_{false};
    std::atomic<int> saves_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace quorvel::e2e
