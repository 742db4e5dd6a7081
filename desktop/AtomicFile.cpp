/*
 * POSIX file helpers. readWholeFile appends a file's bytes and tells a missing file from other
 * errors. finalTarget walks symbolic links. replaceFile writes a temporary file beside the target
 * and renames it over it. removeStaleTemporaries deletes names matching the temporary pattern.
 * writeAsideCopy writes a new file that never overwrites another. Errors come back as strerror
 * text, with empty or none meaning success.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "ConfigurationFolder.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Random part of a temporary file's name, as mkstemp makes it.
constexpr std::size_t kTemporarySuffixLength = 6;
// More symbolic links than this in a row are taken for a loop.
constexpr int kMaximumLinkHops = 40;

std::string systemError() { return std::strerror(errno); }

// Local time as year, month, day, a dash, then hours, minutes, seconds: 15 characters, well inside
// the 32-byte buffer.
std::string timestampForFileName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Loops because write may store fewer bytes than asked; an interrupted call is retried, and a zero
// or failing count ends with false, leaving errno for the caller.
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

void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Appends to `content` without clearing it; the fstat size only reserves room, and the loop reads
// until end of file, so the bytes are those the file holds as it is read.
std::string readWholeFile(const fs::path& file, std::string& content, bool& missing) {
    missing = false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A part of the path that is no folder means no file either.
        missing = errno == ENOENT || errno == ENOTDIR;
        return systemError();
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    // errno is read here, before close can change it.
    const std::string error = count < 0 ? systemError() : "";
    ::close(fd);
    return error;
}

fs::path finalTarget(fs::path path) {
    for (int hop = 0; hop < kMaximumLinkHops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(path, error)) return path;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return path;
        // A relative link is resolved against the folder holding the link. After kMaximumLinkHops
        // links, or when a link cannot be read, the path reached so far is answered.
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

std::optional<std::string> replaceFile(const fs::path& target, std::string_view content,
                                       std::string_view temporaryMarker) {
    const fs::path directory = target.parent_path();
    if (std::string error = createFolders(directory); !error.empty()) return error;
    struct stat existing {};
    // stat follows symbolic links, so the mode copied is that of the file a link points to; only
    // the permission bits are kept.
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0600;

    std::string temporary = target.string() + std::string(temporaryMarker) + "XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return "cannot create a file in " + directory.string() + ": " + systemError();
    // mkstemp creates the file with mode 0600, so fchmod is what gives it the target's mode; each
    // step runs only if the one before succeeded.
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    std::string error = written ? "" : systemError();
    if (::close(fd) != 0 && error.empty()) error = systemError();
    // The rename happens only when writing, syncing and closing all succeeded; on any failure the
    // temporary file is removed and the target left as it was.
    if (error.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) error = systemError();
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Syncing the folder makes the rename itself durable; a failure here is not reported.
    syncDirectory(directory);
    return std::nullopt;
}

void removeStaleTemporaries(const fs::path& target, std::string_view temporaryMarker) {
    const std::string prefix = target.filename().string() + std::string(temporaryMarker);
    std::error_code error;
    for (fs::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A leftover is the target's name, the marker, and exactly the six characters mkstemp
        // fills in.
        if (name.size() == prefix.size() + kTemporarySuffixLength && name.starts_with(prefix)) {
            ::unlink(entry->path().c_str());
        }
    }
}

std::optional<fs::path> writeAsideCopy(const fs::path& file, std::string_view content, std::string& error) {
    const std::string base = file.string() + ".unreadable-" + timestampForFileName();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path aside = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // A taken name moves on to the next one: base, base-1, up to base-99. Any other open error
        // ends the loop, and errno then gives the reason.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
        if (!written) error = systemError();
        if (::close(fd) == 0 && written) return aside;
        ::unlink(aside.c_str());
        return std::nullopt;
    }
    error = systemError();
    return std::nullopt;
}

}  // namespace quorvel
