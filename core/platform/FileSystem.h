#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

// Which file a path named and how it was when it was looked at. Another program writing
// the file in place changes its size, modification time or status-change time (which no
// program can set back, as `touch -r` does the modification time); one replacing or
// removing it changes which file, if any, the path names. Making a second name for a file
// changes its status-change time.
struct FileVersion {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t statusChangedSeconds = 0;
    std::int64_t statusChangedNanoseconds = 0;

    bool operator==(const FileVersion&) const = default;
};

// What is at a path at one look (a symbolic link followed).
struct FileLook {
    FileVersion version;  // one that does not exist when there is no file
    std::uint64_t links = 0;
    std::string problem;  // when it is no regular file or cannot be looked at: why
};

// A whole file as read.
struct FileRead {
    std::string bytes;
    // Its size is the number of bytes read, its times those before reading, so that a
    // change while it was read shows too.
    FileVersion version;
    bool missing = false;
    std::string error;  // when it could not be read: why
};

// A file's content digest: equal digests, equal bytes.
using ContentDigest = std::array<unsigned char, 32>;

// The few things the program does with the files of the user's it shares with other
// programs. Each answers what failed as a readable text. Each file is saved from one thread
// at a time, but one file system may serve several files from different threads at once
// (the settings on the main thread, the library on its writing thread): an implementation
// keeps no state of its own, or guards it.
class FileSystem {
public:
    // A file written beside its target, held so that no other program takes it for one an
    // interrupted save left behind, until it is renamed over the target or discarded; one
    // that goes out of scope before is discarded then.
    class Temporary {
    public:
        Temporary(FileSystem& files, std::filesystem::path path, int handle);
        Temporary(Temporary&& other) noexcept;
        Temporary& operator=(Temporary&&) = delete;
        ~Temporary();

        std::filesystem::path path;
        int handle = -1;
        // The file as written and synced, before its rename (which changes its status-change
        // time): the version of these bytes, which no other program has written.
        FileVersion version;
        // Renamed over its target or discarded: nothing is left to release.
        bool released = false;

    private:
        FileSystem* files_;
    };

    virtual ~FileSystem() = default;

    // The file a chain of symbolic links at `path` ends in; `path` itself when it is no link.
    virtual std::filesystem::path finalTarget(const std::filesystem::path& path) const = 0;
    virtual bool folderExists(const std::filesystem::path& folder) const = 0;
    // Whether the user made the file or folder at `path` one that can be read but not
    // written; a missing one is not read-only (it will be created), nor one that cannot be read.
    virtual bool isReadOnly(const std::filesystem::path& path) const = 0;
    virtual FileLook look(const std::filesystem::path& path) const = 0;
    // Only a regular file is read, and never waiting for a writer (a FIFO is an error).
    virtual FileRead read(const std::filesystem::path& path) = 0;
    // Writes and syncs `bytes` into a new file "<target><marker>XXXXXX" beside `target`,
    // with the target's mode (0600 for a new one), its missing folders created 0700.
    virtual std::optional<Temporary> writeTemporary(const std::filesystem::path& target, std::string_view bytes,
                                                    std::string_view marker, std::string& error) = 0;
    // Renames the temporary over `target` and syncs the folder: false when it could not be
    // renamed (`error` says why, and the temporary is released). When the folder could not
    // be synced after the rename, it answers true and `error` says why: the file holds the
    // new bytes, which a crash may yet undo.
    virtual bool renameOver(Temporary& temporary, const std::filesystem::path& target, std::string& error) = 0;
    // Closes and removes the temporary, and marks it released.
    virtual void discard(Temporary& temporary) = 0;
    // Removes the temporaries of `target` that no save still holds.
    virtual void removeStaleTemporaries(const std::filesystem::path& target, std::string_view marker) = 0;
    // Gives the file `file` a second name "<file>.<purpose>-<local time>", never over
    // another file; its path.
    virtual std::optional<std::filesystem::path> link(const std::filesystem::path& file, std::string_view purpose,
                                                      std::string& error) = 0;
    // Writes `bytes` into a new file "<file>.<purpose>-<local time>", never over another file; its path.
    virtual std::optional<std::filesystem::path> writeCopy(const std::filesystem::path& file, std::string_view bytes,
                                                           std::string_view purpose, std::string& error) = 0;
    // None when it could not be computed: such bytes are the same as no others.
    virtual std::optional<ContentDigest> digestOf(std::string_view bytes) const = 0;
    // Lets `duration` pass on this thread, for another program to go on writing a file: at
    // start, before anything else waits on the file.
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

inline FileSystem::Temporary::Temporary(FileSystem& files, std::filesystem::path path, int handle)
    : path(std::move(path)), handle(handle), files_(&files) {}

inline FileSystem::Temporary::Temporary(Temporary&& other) noexcept
    : path(std::move(other.path)),
      handle(other.handle),
      version(other.version),
      released(other.released),
      files_(other.files_) {
    other.released = true;
}

inline FileSystem::Temporary::~Temporary() {
    if (!released) files_->discard(*this);
}

}  // namespace quorvel
