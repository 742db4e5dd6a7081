#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Safe handling of the user's files: whole-file reads, atomic replacement, copies kept
// aside. Each answers what failed as a readable text (empty or none on success).

// Which file a path named and how it was when it was read or written here. Another
// program writing the file in place changes its size, modification time or status-change
// time (which no program can set back, as `touch -r` does the modification time); one
// replacing or removing it changes which file, if any, the path names.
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

// The version of the file at `path` now (a symbolic link followed); one that does not
// exist when nothing can be found there.
FileVersion currentVersion(const std::filesystem::path& path);

// The version a file's status tells.
FileVersion versionOf(const struct stat& info);

// Reads the whole file into `content`. `missing` is set when there is no file. `version`
// is the file's as it was read: its size is the number of bytes read, its times the ones
// before reading, so that a change while it was read shows too. Only a regular file is
// read: anything else (a FIFO, a device) is opened without waiting for a writer and
// answered with an error, so that a read never blocks. A regular file is then read as
// usual, blocking (a file system may answer a non-blocking read of one with EAGAIN).
std::string readWholeFile(const std::filesystem::path& file, std::string& content, bool& missing, FileVersion& version);

// The file a chain of symbolic links at `path` ends in; `path` itself when it is no link.
std::filesystem::path finalTarget(std::filesystem::path path);

// How a replacement ended: done (`version` is the new file's), not done because the
// target was no longer the version expected, or failed (`error` says why).
struct Replacement {
    enum class Outcome { replaced, targetChanged, failed };
    Outcome outcome = Outcome::replaced;
    std::string error;
    FileVersion version;
};

// Replaces `target` with `content`: a temporary file "<target><marker>XXXXXX" beside it,
// written and synced, renamed over the target, and the folder synced. The temporary file
// is held locked (flock) from its making to its renaming, so that another program can
// tell it from one an interrupted replacement left behind. Nothing is renamed
// over a target that is no longer `expected` (the version last read or written), nor over
// one that is no regular file. A file that is already there keeps its mode; a new one
// gets 0600. Missing folders are created, 0700.
Replacement replaceFile(const std::filesystem::path& target, std::string_view content, std::string_view temporaryMarker,
                        const FileVersion& expected);

// Removes the temporary files that an interrupted replaceFile of `target` left behind:
// those no program holds locked, as a replacement still under way does.
void removeStaleTemporaries(const std::filesystem::path& target, std::string_view temporaryMarker);

// Writes `content` to a new file "<file>.<purpose>-<local time>" beside `file`, never
// over another one; its path, or none with the reason in `error`.
std::optional<std::filesystem::path> writeAsideCopy(const std::filesystem::path& file, std::string_view content,
                                                    std::string_view purpose, std::string& error);

// Gives the file at `file` (a symbolic link followed) a second name
// "<file>.unreadable-<local time>" beside it, never over another file: what another
// program still writes into it, through a descriptor it holds open, stays under that
// name once `file` is replaced. Its path, or none with the reason in `error`.
std::optional<std::filesystem::path> linkAside(const std::filesystem::path& file, std::string& error);

}  // namespace quorvel
