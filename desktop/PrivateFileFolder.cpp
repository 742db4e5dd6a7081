/*
 * Creates files inside a private folder. The folder is chosen from environment variables, then
 * opened by descriptor without following links, and checked for ownership and permissions. Each
 * file is created with openat relative to that descriptor, so the name resolves inside the folder
 * that passed the checks. Descriptor closes whatever is still open on every return path.
 */
#include "PrivateFileFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "ConfigurationFolder.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSubfolder = "quorvel/debug-logs";

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The moved-from object keeps -1, so only one of the two closes the descriptor.
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, answering whether the close succeeded.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// An unset, empty or relative value is ignored, so a relative path never becomes the folder.
std::optional<fs::path> absoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The folder, created if missing, opened without following a link; refused unless it is
// ours and closed to everyone else.
Descriptor openPrivateFolder(const fs::path& folder) {
    // Ancestors come from createFolders, but the last level uses mkdir with 0700. EEXIST is
    // accepted because the owner and mode checks below decide whether an existing folder may be
    // used.
    if (!createFolders(folder.parent_path()).empty()) return Descriptor(-1);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Descriptor(-1);
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!directory.valid() || ::fstat(directory.get(), &info) != 0) return Descriptor(-1);
    // Requires the effective user as owner and no group or other bits at all; for example, mode
    // 0750 is refused.
    if (info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0) return Descriptor(-1);
    return directory;
}

}  // namespace

// XDG_RUNTIME_DIR is tried first, then XDG_CACHE_HOME, then HOME/.cache; each must be absolute.
std::optional<fs::path> PrivateFileFolder::defaultFolder() {
    if (auto runtime = absoluteEnvironmentPath("XDG_RUNTIME_DIR")) return *runtime / kSubfolder;
    if (auto cache = absoluteEnvironmentPath("XDG_CACHE_HOME")) return *cache / kSubfolder;
    if (auto home = absoluteEnvironmentPath("HOME")) return *home / ".cache" / kSubfolder;
    return std::nullopt;
}

std::optional<std::string> PrivateFileFolder::createFile(const std::string& name, std::string_view contents) {
    // The name must be a single path component, so nothing can be written outside the folder.
    if (!folder_ || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return std::nullopt;
    }
    const Descriptor directory = openPrivateFolder(*folder_);
    if (!directory.valid()) return std::nullopt;

    // O_EXCL: a link or file already at the name makes the call fail instead of being followed.
    Descriptor file(
        ::openat(directory.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) return std::nullopt;
    // A failed close can lose unwritten data, so it counts as failure. The partial file is then
    // removed by name relative to the same folder descriptor.
    if (!writeAll(file.get(), contents) || ::fsync(file.get()) != 0 || !file.close()) {
        ::unlinkat(directory.get(), name.c_str(), 0);
        return std::nullopt;
    }
    return (*folder_ / name).string();
}

}  // namespace quorvel
