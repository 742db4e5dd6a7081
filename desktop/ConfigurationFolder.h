#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel {

// $XDG_CONFIG_HOME/quorvel, or ~/.config/quorvel. A relative XDG_CONFIG_HOME is ignored,
// as the XDG rules say; none when HOME is not an absolute path either, so that nothing is
// ever written relative to the current folder.
std::optional<std::filesystem::path> configurationFolder();

// Creates `folder` and its missing parents with mode 0700. Folders that already exist are
// left as they are. Answers what failed, or an empty text.
std::string createFolders(const std::filesystem::path& folder);

// True for a path the user has made read-only: no write permission for us, or none for
// its owner (which also holds for root, whom the permission check lets write anyway).
// False for a path that does not exist.
bool isMarkedReadOnly(const std::filesystem::path& path);

}  // namespace quorvel
