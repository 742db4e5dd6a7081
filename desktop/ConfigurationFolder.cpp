/*
 * Finds the per-user configuration folder from the environment and creates folders with owner-only
 * permissions; also tells whether a path is read-only.
 */
#include "ConfigurationFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absolutePathFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An unset, empty or relative value counts as absent.
    if (!value || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

}  // namespace

std::optional<fs::path> configurationFolder() {
    if (auto configHome = absolutePathFromEnvironment("XDG_CONFIG_HOME")) return *configHome / "quorvel";
    if (auto home = absolutePathFromEnvironment("HOME")) return *home / ".config" / "quorvel";
    return std::nullopt;
}

std::string createFolders(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? "" : folder.string() + " is not a folder";
    }
    const fs::path parent = folder.parent_path();
    // Recursion stops at the root, whose parent is itself, and at the empty parent of a relative
    // path.
    if (!parent.empty() && parent != folder) {
        if (std::string error = createFolders(parent); !error.empty()) return error;
    }
    // EEXIST is accepted, so a folder made by another process between the stat and the mkdir is no
    // error.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return "cannot create " + folder.string() + ": " + std::strerror(errno);
    }
    return "";
}

bool isMarkedReadOnly(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return (info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace quorvel
