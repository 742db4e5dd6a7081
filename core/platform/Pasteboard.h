#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainLoop.h"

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

// What reading a snapshot may cost before it is given up.
struct SnapshotLimits {
    Milliseconds time{0};
    std::size_t bytes = 0;
};

// The snapshot read, or none when the content could not be read whole within the
// limits (an owner that does not answer, content larger than allowed).
using SnapshotDone = std::function<void(std::optional<ClipboardSnapshot>)>;

// What a bounded read of the clipboard's plain text found.
struct TextRead {
    // False when the owner did not hand the text over whole within the limits.
    bool answered = false;
    // None when the clipboard holds no text (or the owner did not answer).
    std::optional<std::string> text;
};
using TextDone = std::function<void(TextRead)>;

// The system clipboard (on X11 the CLIPBOARD selection). Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The plain text on the clipboard; none when it holds no text. Waits for another
    // application that owns the clipboard: readString() does not.
    virtual std::optional<std::string> string() const = 0;
    // Replaces the whole content with plain text. False when the write failed.
    virtual bool setString(const std::string& text) = 0;
    // Grows by at least one with every change of the content, ours or another application's.
    virtual std::int64_t changeCount() const = 0;

    // Reads what the clipboard holds now without blocking the caller: `done` runs later
    // on the main thread, within `limits.time`. Formats the owner derives from another
    // one (the other encodings of one image, the other names of one text) are left out,
    // as restore() offers them again.
    virtual void readSnapshot(SnapshotLimits limits, SnapshotDone done) = 0;
    // Reads the plain text the clipboard holds now in the same way, without blocking the
    // caller: `done` runs later on the main thread, within `limits.time`.
    virtual void readString(SnapshotLimits limits, TextDone done) = 0;
    // Replaces the content with a snapshot's formats; an empty snapshot clears the
    // clipboard. False when the write failed.
    virtual bool restore(const ClipboardSnapshot& snapshot) = 0;

    // Reads of our last setString() text by another application count as fetches from
    // now on; earlier ones (a clipboard-history tool copying every new content at once)
    // do not.
    virtual void countFetchesFromNow() = 0;
    // True once another application has fetched our text since countFetchesFromNow().
    // Where fetches cannot be observed (the content is copied when it is set), the
    // adapter answers true at once.
    virtual bool wasFetched() const = 0;
};

}  // namespace quorvel
