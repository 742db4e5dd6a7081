/*
 * Implements the file operations for POSIX systems. Reads return a regular file's whole contents
 * with a version taken from one fstat: device, inode, size and nanosecond modification and
 * status-change times. A save goes through a temporary named target + marker + six mkstemp
 * characters. The temporary is locked, written and synced, then either renamed over the target,
 * which syncs the folder, or discarded; its released flag makes a second discard do nothing.
 * Copies kept aside use timestamped names and are made by hard link or by exclusive create, so no
 * existing file is overwritten. The class holds no state, and shared() hands out one instance.
 */
#include "PosixFileSystem.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

#include "ConfigurationFolder.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Random part of a temporary file's name, as mkstemp makes it.
constexpr std::size_t kTemporarySuffixLength = 6;
// More symbolic links than this in a row are taken for a loop.
constexpr int kMaximumLinkHops = 40;
// Names tried for a file kept aside before giving up.
constexpr int kAsideNameAttempts = 100;

// Reads errno, so callers take it before any other call (close, unlink) can change it.
std::string systemError() { return std::strerror(errno); }

// The format yields 15 characters, well within the 32-byte buffer, and contains no characters that
// are unsafe in a file name.
std::string timestampForFileName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// "<file>.<purpose>-<stamp>", then with "-1", "-2", ... for later attempts.
fs::path asideName(const fs::path& file, std::string_view purpose, const std::string& stamp, int attempt) {
    // For example, file "/a/b.txt", purpose "backup", stamp S and attempt 2 give
    // "/a/b.txt.backup-S-2"; attempt 0 has no numeric suffix.
    const std::string base = file.string() + "." + std::string(purpose) + "-" + stamp;
    return attempt == 0 ? base : base + "-" + std::to_string(attempt);
}

// Loops because write may store only part of the text, and retries on EINTR. A zero-byte write
// counts as failure so the loop cannot spin for ever.
bool writeAll(int fd, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Syncs the folder's entries: what went wrong, or nothing.
std::string syncDirectory(const fs::path& directory) {
    // O_DIRECTORY makes the open fail when the path is not a folder, and the error is returned
    // instead of syncing the wrong thing.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return systemError();
    const bool synced = ::fsync(fd) == 0;
    const std::string error = synced ? "" : systemError();
    ::close(fd);
    return error;
}

const char* const kNotARegularFile = "not a regular file";

// Removes the temporary file `path` unless a replacement still under way holds it locked.
void removeUnlessLocked(const fs::path& path) {
    // O_NOFOLLOW refuses a link at the name, and O_NONBLOCK keeps a FIFO from blocking. LOCK_NB
    // below fails at once while a writer holds the lock, and the file is then left alone.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat opened {};
    struct stat named {};
    // The name must still be the file locked: a replacement may have renamed it away meanwhile.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

// All fields come from one stat, so they describe the same state of the file. A rename keeps the
// inode, so the version of a written temporary still matches the target after renameOver.
FileVersion versionOf(const struct stat& info) {
    return {true,
            static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec),
            static_cast<std::int64_t>(info.st_ctim.tv_sec),
            static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

// Results are returned through the references. missing is set only when open fails with ENOENT or
// ENOTDIR; any other failure leaves it false with an error message.
std::string readWholeFile(const fs::path& file, std::string& content, bool& missing, FileVersion& version) {
    missing = false;
    version = {};
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A part of the path that is no folder means no file either.
        missing = errno == ENOENT || errno == ENOTDIR;
        return systemError();
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const std::string error = systemError();
        ::close(fd);
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return kNotARegularFile;
    }
    // Blocking mode is restored only after the file is known to be regular, so the reads below
    // wait normally instead of failing with EAGAIN.
    if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const std::string error = systemError();
        ::close(fd);
        return error;
    }
    version = versionOf(info);
    // Only a hint: the file may grow or shrink before end of file, and content takes whatever is
    // actually read.
    if (info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    ssize_t count = 0;
    // A read of 0 means end of file; a real error leaves count negative, and it is reported after
    // the loop.
    while ((count = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    const std::string error = count < 0 ? systemError() : "";
    ::close(fd);
    // The size recorded is the number of bytes actually read, not the fstat size, because the file
    // may change while it is being read.
    version.size = static_cast<std::int64_t>(content.size());
    return error;
}

}  // namespace

// A function-local static is created once, on first call, and its initialization is thread-safe.
PosixFileSystem& PosixFileSystem::shared() {
    static PosixFileSystem files;
    return files;
}

// A relative link resolves against the folder of the link: "/d/a" pointing to "b" gives "/d/b". A
// path that is not a link, or a link that cannot be read, is returned as reached. After 40 hops
// the last path is returned.
fs::path PosixFileSystem::finalTarget(const fs::path& start) const {
    fs::path path = start;
    for (int hop = 0; hop < kMaximumLinkHops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(path, error)) return path;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return path;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

// Only names of exactly prefix + 6 characters match, the shape writeTemporary makes. With target
// "notes.txt" and marker ".tmp", "notes.txt.tmpAb12Cd" matches. Any directory error silently ends
// the scan.
void PosixFileSystem::removeStaleTemporaries(const fs::path& target, std::string_view temporaryMarker) {
    const std::string prefix = target.filename().string() + std::string(temporaryMarker);
    std::error_code error;
    for (fs::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() == prefix.size() + kTemporarySuffixLength && name.starts_with(prefix)) {
            removeUnlessLocked(entry->path());
        }
    }
}

// O_EXCL makes each open fail on an existing name, and EEXIST moves on to the next suffix. Any
// other open error stops the loop and reports errno. A copy that fails to write is unlinked, so no
// partial copy remains.
std::optional<fs::path> PosixFileSystem::writeCopy(const fs::path& file, std::string_view content,
                                                   std::string_view purpose, std::string& error) {
    const std::string stamp = timestampForFileName();
    for (int attempt = 0; attempt < kAsideNameAttempts; ++attempt) {
        const fs::path aside = asideName(file, purpose, stamp, attempt);
        const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
        if (!written) error = systemError();
        // Data the system had not written yet may be lost with an error on close.
        const bool closed = ::close(fd) == 0;
        if (written && !closed) error = systemError();
        if (written && closed) return aside;
        ::unlink(aside.c_str());
        return std::nullopt;
    }
    error = systemError();
    return std::nullopt;
}

// The hard link shares the file's inode, so no bytes are copied. AT_SYMLINK_FOLLOW links the file
// a symbolic link points to, not the link itself. If all 100 names exist, the reported error comes
// from the last EEXIST.
std::optional<fs::path> PosixFileSystem::link(const fs::path& file, std::string_view purpose, std::string& error) {
    const std::string stamp = timestampForFileName();
    for (int attempt = 0; attempt < kAsideNameAttempts; ++attempt) {
        const fs::path aside = asideName(file, purpose, stamp, attempt);
        if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            // The name is made whether or not this sync succeeds; the rename of the save that
            // follows syncs the same folder again, and reports its failure.
            syncDirectory(file.parent_path());
            return aside;
        }
        if (errno != EEXIST) break;
    }
    error = systemError();
    return std::nullopt;
}

bool PosixFileSystem::folderExists(const fs::path& folder) const {
    std::error_code error;
    return fs::is_directory(folder, error);
}

// A missing file answers false. A file counts as read-only when the owner-write bit is clear or
// access denies writing to this process.
bool PosixFileSystem::isReadOnly(const fs::path& path) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // What cannot be read is no read-only file: a save is refused and tried again.
    if (::access(path.c_str(), R_OK) != 0) return false;
    return (info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A missing path gives an empty FileLook with no error. The link count is returned so callers can
// see that a file has other names.
FileLook PosixFileSystem::look(const fs::path& path) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A part of the path that is no folder means no file either.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return {{}, 0, systemError()};
    }
    if (!S_ISREG(info.st_mode)) return {{}, 0, kNotARegularFile};
    return {versionOf(info), static_cast<std::uint64_t>(info.st_nlink), {}};
}

// Bytes are cleared on error, so a partial read is never returned as content.
FileRead PosixFileSystem::read(const fs::path& path) {
    FileRead read;
    read.error = readWholeFile(path, read.bytes, read.missing, read.version);
    if (!read.error.empty()) read.bytes.clear();
    return read;
}

// The temporary takes the target's permission bits, including setuid, setgid and sticky, or 0600
// for a new file. mkstemp fills the XXXXXX and creates the file itself with mode 0600, hence the
// fchmod.
std::optional<FileSystem::Temporary> PosixFileSystem::writeTemporary(const fs::path& target, std::string_view bytes,
                                                                     std::string_view marker, std::string& error) {
    const fs::path directory = target.parent_path();
    if (error = createFolders(directory); !error.empty()) return std::nullopt;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0600;

    std::string temporary = target.string() + std::string(marker) + "XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot create a file in " + directory.string() + ": " + systemError();
        return std::nullopt;
    }
    // Locked before anything else: another program's start removes only unlocked temporaries.
    struct stat written {};
    // fstat runs after fsync, so the version describes the bytes that will sit at the target once
    // it is renamed.
    if (::flock(fd, LOCK_EX) == 0 && ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0 &&
        ::fstat(fd, &written) == 0) {
        std::optional<Temporary> made(std::in_place, *this, temporary, fd);
        made->version = versionOf(written);
        return made;
    }
    error = systemError();
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::nullopt;
}

// On failure the temporary is discarded. On success closing the handle drops the lock, and
// released keeps a later discard from unlinking the new target. The result is true even if the
// folder sync fails, with error set.
bool PosixFileSystem::renameOver(Temporary& temporary, const fs::path& target, std::string& error) {
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
        error = systemError();
        discard(temporary);
        return false;
    }
    ::close(temporary.handle);
    temporary.handle = -1;
    temporary.released = true;
    if (const std::string synced = syncDirectory(target.parent_path()); !synced.empty()) {
        error = "cannot sync the folder " + target.parent_path().string() + " (" + synced + ")";
    }
    return true;
}

// Discarding twice is harmless because the released flag short-circuits the second call.
void PosixFileSystem::discard(Temporary& temporary) {
    if (temporary.released) return;
    temporary.released = true;
    ::close(temporary.handle);
    temporary.handle = -1;
    ::unlink(temporary.path.c_str());
}

void PosixFileSystem::pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// SHA-256 through OpenSSL's one-shot EVP_Digest. No digest is returned if the call fails or the
// length does not match ContentDigest's size.
std::optional<ContentDigest> PosixFileSystem::digestOf(std::string_view bytes) const {
    ContentDigest digest{};
    unsigned int length = 0;
    if (::EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, ::EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        return std::nullopt;
    }
    return digest;
}

}  // namespace quorvel
