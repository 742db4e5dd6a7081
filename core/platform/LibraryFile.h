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
// thread; each replaces the whole file atomically.
class LibraryFile {
public:
    // What reading found.
    struct Contents {
        enum class State { missing, read, unreadable };
        State state = State::missing;
        std::string_view bytes;               // when read; valid while `storage` lives
        std::shared_ptr<const void> storage;  // holds the bytes
        std::string error;                    // when unreadable: why

        static Contents holding(std::string text) {
            auto copy = std::make_shared<const std::string>(std::move(text));
            return {State::read, *copy, copy, {}};
        }
    };
    // Makes the bytes to write. Runs on the writing thread.
    using Producer = std::function<std::string()>;
    // How a write ended, told on the main loop: none when written, else why not.
    using Completion = std::function<void(const std::optional<std::string>& failure)>;

    virtual ~LibraryFile() = default;

    // Where the library is, for messages to the user.
    virtual std::string location() const = 0;
    virtual Contents read() = 0;
    // True when the user made the file or its folder read-only: it is to be left as it is.
    virtual bool isReadOnly() const = 0;
    // Queues a write of the whole file with what `produce` returns.
    virtual void write(Producer produce, Completion done) = 0;
    // Blocks until every queued write has ended; true when the last one was written
    // (or nothing was ever queued).
    virtual bool waitForWrites() = 0;
    // Copies the bytes into a new file beside the library, never over another file: its
    // location, or none when it could not be written (`error` says why).
    virtual std::optional<std::string> keepCopy(std::string_view bytes, std::string& error) = 0;
};

}  // namespace quorvel
