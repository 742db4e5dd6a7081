#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The file the prompt library is kept in, a file of its own beside the preferences.
// Reading and keeping copies happen at once, on the main thread. Writes are queued and
// carried out one after another, in the order they were asked for, away from the main
// thread; each replaces the whole file atomically, and only while the file still holds
// what was last accepted or written here (or is still missing): another program's
// version is never written over, however it changed the file. Only another program's
// bytes count as a change: a file touched, saved unchanged or copied over with the same
// bytes is still the one known here.
class LibraryFile {
public:
    // What reading found.
    struct Contents {
        enum class State { missing, read, unreadable };
        State state = State::missing;
        std::string_view bytes;               // when read; valid while `storage` lives
        std::shared_ptr<const void> storage;  // holds the bytes
        std::string error;                    // when unreadable: why
    };
    // Makes the bytes to write. Runs on the writing thread.
    using Producer = std::function<std::string()>;
    // How a write ended: written; not carried out because another program changed the
    // file since it was last accepted or written here, or because it was queued before the
    // last accepted read (read it again); or failed.
    struct WriteOutcome {
        enum class State { written, fileChanged, failed };
        State state = State::written;
        std::string failure;  // when failed: why
    };
    // Told on the main loop.
    using Completion = std::function<void(const WriteOutcome& outcome)>;

    virtual ~LibraryFile() = default;

    // Where the library is, for messages to the user.
    virtual std::string location() const = 0;
    // Reads the file as it is now. Only a regular file is read; anything else is unreadable.
    virtual Contents read() = 0;
    // Takes what the last read found (the file's bytes, or no file) for the library known
    // here: writes go ahead only while the file still holds it, and the writes queued
    // before are not carried out.
    virtual void acceptRead() = 0;
    // The bytes last accepted or written here; none when there was no file.
    virtual std::shared_ptr<const std::string> knownBytes() const = 0;
    // True when the user made the file or its folder read-only: it is to be left as it is.
    virtual bool isReadOnly() const = 0;
    // Queues a write of the whole file with what `produce` returns. Bytes the file holds
    // already are not written again; the write counts as written.
    virtual void write(Producer produce, Completion done) = 0;
    // Blocks until every queued write has ended: how the last one ended (written when
    // nothing was ever queued).
    virtual WriteOutcome::State waitForWrites() = 0;
    // Copies the bytes into a new file beside the library, never over another file: its
    // location, or none when it could not be written (`error` says why).
    virtual std::optional<std::string> keepCopy(std::string_view bytes, std::string& error) = 0;
    // Keeps the file itself aside under a new name, never over another file, so that it
    // survives a write of the library together with whatever another program still
    // writes into it: its location, or none when that could not be done (`error` says why).
    virtual std::optional<std::string> keepAside(std::string& error) = 0;
};

}  // namespace quorvel
