#pragma once

#include "platform/FileSystem.h"

namespace quorvel {

// The user's files on a POSIX file system: whole-file reads that never wait on a FIFO,
// temporaries held locked (flock) from their making to their renaming, second names by
// hard link, copies made without ever writing over another file, SHA-256 digests.
// Holds no state: one serves every file, from any thread.
class PosixFileSystem final : public FileSystem {
public:
    static PosixFileSystem& shared();

    std::filesystem::path finalTarget(const std::filesystem::path& path) const override;
    bool folderExists(const std::filesystem::path& folder) const override;
    bool isReadOnly(const std::filesystem::path& path) const override;
    FileLook look(const std::filesystem::path& path) const override;
    FileRead read(const std::filesystem::path& path) override;
    std::optional<Temporary> writeTemporary(const std::filesystem::path& target, std::string_view bytes,
                                            std::string_view marker, std::string& error) override;
    bool renameOver(Temporary& temporary, const std::filesystem::path& target, std::string& error) override;
    void discard(Temporary& temporary) override;
    void removeStaleTemporaries(const std::filesystem::path& target, std::string_view marker) override;
    std::optional<std::filesystem::path> link(const std::filesystem::path& file, std::string_view purpose,
                                              std::string& error) override;
    std::optional<std::filesystem::path> writeCopy(const std::filesystem::path& file, std::string_view bytes,
                                                   std::string_view purpose, std::string& error) override;
    std::optional<ContentDigest> digestOf(std::string_view bytes) const override;
    void pause(std::chrono::milliseconds duration) override;
};

}  // namespace quorvel
