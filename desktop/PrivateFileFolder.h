#pragma once

#include <filesystem>
#include <optional>

#include "platform/PrivateFiles.h"

namespace quorvel {

// A folder only the user can enter (mode 0700, owned by the user), created when the first
// file is written. A folder found there that another user owns, that others may enter, or
// a link in its place is refused, and so is any name that exists already: a file is only
// ever created new, mode 0600, without following links.
class PrivateFileFolder final : public PrivateFiles {
public:
    explicit PrivateFileFolder(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

    // $XDG_RUNTIME_DIR/quorvel/debug-logs, else the cache folder's ($XDG_CACHE_HOME or
    // ~/.cache); none when no absolute one is set.
    static std::optional<std::filesystem::path> defaultFolder();

    std::optional<std::string> createFile(const std::string& name, std::string_view contents) override;

private:
    std::optional<std::filesystem::path> folder_;
};

}  // namespace quorvel
