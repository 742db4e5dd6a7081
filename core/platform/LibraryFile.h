#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SharedFileSave.h"

namespace quorvel {

// The file the prompt library is kept in, a file of its own beside the preferences, which
// other programs may share (a sync tool, a second configuration linked to it). It is read
// once, at start, on the main thread. Saves are queued and carried out one after another,
// in the order they were asked for, on a writing thread; each replaces the whole file
// atomically. A save never writes over another program's version: when the file no longer
// holds what was last read or written here, it is read, and another program's bytes go
// to the save's `merge`, which says what to write instead. A file touched, saved unchanged
// or copied over with the same bytes is no change.
class LibraryFile {
public:
    // What reading at start found.
    struct Contents {
        enum class State { missing, read, unreadable };
        State state = State::missing;
        std::string_view bytes;               // when read; valid while `storage` lives
        std::shared_ptr<const void> storage;  // holds the bytes
        std::string error;                    // when unreadable: why
    };

    // One save. Its functions run on the writing thread.
    struct Save {
        // False when what this save was to write is out of date: it is dropped (superseded).
        std::function<bool()> current;
        // This run's library, as it is to be stored.
        std::function<std::string()> produce;
        // Given another program's version of the file (its own to keep or drop), what to write instead.
        std::function<MergeDecision(std::string theirs)> merge;
        // The file now holds what was produced, or merged: told before the save ends.
        std::function<void(bool merged)> written;
    };
    // Told on the main loop.
    using Completion = std::function<void(const FileSaveOutcome& outcome)>;

    virtual ~LibraryFile() = default;

    // Where the library is, for messages to the user.
    virtual std::string location() const = 0;
    // Reads the file at start, once another program still writing it has finished or
    // stopped (see SharedFile::readAtStart): what it holds is the version known here from
    // then on, unless it is left to its writer (below). Only a regular file is read;
    // anything else is unreadable.
    virtual Contents read() = 0;
    // The file as read cannot be read yet (as while another program still writes it): the
    // first save reads it again and gives it to its merge, as another program's version (see
    // SharedFile::leaveToItsWriter). At start, before any save is queued.
    virtual void leaveToItsWriter() = 0;
    // True when the user made the file or its folder read-only: it is to be left as it is.
    virtual bool isReadOnly() const = 0;
    // Queues a save. Bytes the file holds already are not written again.
    virtual void save(Save save, Completion done) = 0;
    // Blocks until every queued save has ended: how the last one ended (written when
    // nothing was ever queued).
    virtual FileSaveOutcome waitForSaves() = 0;
    // Writes `bytes` into a new file "<library>.<purpose>-<time>" beside the library, never
    // over another file: its location, or none (`error` says why). Safe from any thread:
    // it touches nothing the saves keep.
    virtual std::optional<std::string> keepCopy(std::string_view bytes, std::string_view purpose,
                                                std::string& error) = 0;
    // Keeps the file itself aside under a new "unreadable" name, never over another file,
    // so that it survives a write of the library together with whatever another program
    // still writes into it: its location, or none (`error` says why). It changes what the
    // saves know of the file, so it runs where they do, one at a time with them: at start,
    // before any save is queued, or from a save's merge.
    virtual std::optional<std::string> keepAside(std::string& error) = 0;
};

}  // namespace quorvel
