#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// One representation of the clipboard content, e.g. "text/plain;charset=utf-8" or "image/png".
struct ClipboardFormat {
    std::string mimeType;
    std::vector<std::uint8_t> data;

    bool operator==(const ClipboardFormat&) const = default;
};

// Everything the clipboard held at one moment, every format with its bytes; empty
// when the clipboard was empty.
using ClipboardSnapshot = std::vector<ClipboardFormat>;

// The system clipboard (on X11 the CLIPBOARD selection). Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The plain text on the clipboard; none when it holds no text.
    virtual std::optional<std::string> string() const = 0;
    // Replaces the whole content with plain text. False when the write failed.
    virtual bool setString(const std::string& text) = 0;
    // Grows by at least one with every change of the content, ours or another application's.
    virtual std::int64_t changeCount() const = 0;

    virtual ClipboardSnapshot snapshot() const = 0;
    // Replaces the content with a snapshot's formats; an empty snapshot clears the
    // clipboard. False when the write failed.
    virtual bool restore(const ClipboardSnapshot& snapshot) = 0;

    // True once another application has fetched the text of our last setString().
    // Where fetches cannot be observed (the content is copied when it is set), the
    // adapter answers true at once.
    virtual bool wasFetchedSinceSet() const = 0;
};

}  // namespace quorvel
