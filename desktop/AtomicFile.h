#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Safe handling of the user's files: whole-file reads, atomic replacement, copies kept
// aside. Each answers what failed as a readable text (empty or none on success).

// Reads the whole file into `content`. `missing` is set when there is no file.
std::string readWholeFile(const std::filesystem::path& file, std::string& content, bool& missing);

// The file a chain of symbolic links at `path` ends in; `path` itself when it is no link.
std::filesystem::path finalTarget(std::filesystem::path path);

// Replaces `target` with `content`: a temporary file "<target><marker>XXXXXX" beside it,
// written and synced, renamed over the target, and the folder synced. A file that is
// already there keeps its mode; a new one gets 0600. Missing folders are created, 0700.
std::optional<std::string> replaceFile(const std::filesystem::path& target, std::string_view content,
                                       std::string_view temporaryMarker);

// Removes the temporary files that an interrupted replaceFile of `target` left behind.
void removeStaleTemporaries(const std::filesystem::path& target, std::string_view temporaryMarker);

// Writes `content` to a new file "<file>.unreadable-<local time>" beside `file`, never
// over another one; its path, or none with the reason in `error`.
std::optional<std::filesystem::path> writeAsideCopy(const std::filesystem::path& file, std::string_view content,
                                                    std::string& error);

}  // namespace quorvel
