#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace quorvel {

// Files in memory, with versions as a file system gives them: each file an inode, its
// size, and modification and status-change times from a clock of its own. Writing in place
// changes the times, a rename puts another inode at the name, and a second name (a hard
// link) changes the status-change time, as on disk. No symbolic links, one folder.
class InMemoryFileSystem : public FileSystem {
public:
    // While set, every file looks and reads as unreadable with this reason (as a folder or a
    // FIFO at its place would).
    std::optional<std::string> readFailure;
    // While set, temporaries cannot be written, with this reason (a full disk, say).
    std::optional<std::string> writeFailure;
    // While set, neither copies nor second names can be made, with this reason.
    std::optional<std::string> copyFailure;
    // While set, the folder and every file in it are read-only.
    bool readOnly = false;
    // Temporaries renamed over a file.
    int renames = 0;
    // What another program does once, right after a save renamed its temporary over a file
    // (as one woken by the rename does).
    std::function<void()> afterRename;
    // What another program does once, just before a second name is made for a file: after
    // the look that decided to make it.
    std::function<void()> beforeLink;
    // What other programs do while a pause lets time pass (a writer finishing a file),
    // given how long it is; the pauses taken, in order.
    std::function<void(std::chrono::milliseconds)> whilePaused;
    std::vector<std::chrono::milliseconds> pauses;

    // The file's bytes; none while there is no file.
    std::optional<std::string> bytesAt(const std::filesystem::path& path) const {
        const auto found = names_.find(path);
        if (found == names_.end()) return std::nullopt;
        return found->second->bytes;
    }
    // Another program replaces the file by renaming a new one over it, or removes it (none).
    void renameElsewhere(const std::filesystem::path& path, std::optional<std::string> bytes) {
        if (!bytes) {
            names_.erase(path);
            return;
        }
        names_[path] = newNode(std::move(*bytes));
    }
    // Another program writes the file in place; `keepModificationTime` puts its
    // modification time back, as `touch -r` does (the status-change time cannot be).
    void rewriteInPlace(const std::filesystem::path& path, std::string bytes, bool keepModificationTime = false) {
        Node& node = *names_.at(path);
        node.bytes = std::move(bytes);
        if (!keepModificationTime) node.modified = ++clock_;
        node.statusChanged = ++clock_;
    }
    // Another program touches the file: new times, the same bytes.
    void touch(const std::filesystem::path& path) {
        Node& node = *names_.at(path);
        node.modified = node.statusChanged = ++clock_;
    }
    // Every file but `path` and the temporaries of saves under way, by name.
    std::map<std::string, std::string> filesBeside(const std::filesystem::path& path) const {
        std::map<std::string, std::string> beside;
        for (const auto& [name, node] : names_) {
            if (name != path && !temporaries_.contains(name)) beside.emplace(name.string(), node->bytes);
        }
        return beside;
    }
    // Removes them; the next one kept is the first again.
    void removeFilesBeside(const std::filesystem::path& path) {
        std::erase_if(names_, [&](const auto& entry) { return entry.first != path; });
        kept_ = 0;
    }

    std::filesystem::path finalTarget(const std::filesystem::path& path) const override { return path; }
    bool folderExists(const std::filesystem::path&) const override { return true; }
    // The one folder is named by the empty path (the files' paths have no folder part).
    bool isReadOnly(const std::filesystem::path& path) const override {
        return readOnly && (path.empty() || names_.contains(path));
    }

    FileLook look(const std::filesystem::path& path) const override {
        if (readFailure) return {{}, 0, *readFailure};
        const auto found = names_.find(path);
        if (found == names_.end()) return {};
        return {versionOf(*found->second), linksTo(*found->second), {}};
    }

    FileRead read(const std::filesystem::path& path) override {
        FileRead read;
        if (readFailure) {
            read.error = *readFailure;
        } else if (const auto found = names_.find(path); found == names_.end()) {
            read.missing = true;
            read.error = "No such file or directory";
        } else {
            read.bytes = found->second->bytes;
            read.version = versionOf(*found->second);
        }
        return read;
    }

    std::optional<Temporary> writeTemporary(const std::filesystem::path& target, std::string_view bytes,
                                            std::string_view marker, std::string& error) override {
        if (writeFailure) {
            error = *writeFailure;
            return std::nullopt;
        }
        const std::filesystem::path name = target.string() + std::string(marker) + std::to_string(++made_);
        names_[name] = newNode(std::string(bytes));
        temporaries_.insert(name);
        std::optional<Temporary> made(std::in_place, *this, name, -1);
        made->version = versionOf(*names_[name]);
        return made;
    }

    bool renameOver(Temporary& temporary, const std::filesystem::path& target, std::string&) override {
        auto node = names_.at(temporary.path);
        discard(temporary);
        node->statusChanged = ++clock_;
        names_[target] = node;
        ++renames;
        if (afterRename) std::exchange(afterRename, nullptr)();
        return true;
    }

    void discard(Temporary& temporary) override {
        if (temporary.released) return;
        temporary.released = true;
        names_.erase(temporary.path);
        temporaries_.erase(temporary.path);
    }

    // In memory a save is never interrupted: every temporary found at start is left over.
    void removeStaleTemporaries(const std::filesystem::path& target, std::string_view marker) override {
        const std::string prefix = target.string() + std::string(marker);
        std::erase_if(names_, [&](const auto& entry) { return entry.first.string().starts_with(prefix); });
    }

    std::optional<std::filesystem::path> link(const std::filesystem::path& file, std::string_view purpose,
                                              std::string& error) override {
        if (copyFailure) {
            error = *copyFailure;
            return std::nullopt;
        }
        if (beforeLink) std::exchange(beforeLink, nullptr)();
        const auto node = names_.at(file);
        node->statusChanged = ++clock_;
        return nameBeside(file, purpose, node);
    }

    std::optional<std::filesystem::path> writeCopy(const std::filesystem::path& file, std::string_view bytes,
                                                   std::string_view purpose, std::string& error) override {
        if (copyFailure) {
            error = *copyFailure;
            return std::nullopt;
        }
        return nameBeside(file, purpose, newNode(std::string(bytes)));
    }

    // Four FNV-1a hashes with different starts: enough to tell the files of a test apart.
    std::optional<ContentDigest> digestOf(std::string_view bytes) const override {
        ContentDigest digest{};
        for (std::size_t part = 0; part < 4; ++part) {
            std::uint64_t hash = 14695981039346656037ull + part;
            for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
            for (std::size_t index = 0; index < 8; ++index) digest[part * 8 + index] = (hash >> (8 * index)) & 0xFF;
        }
        return digest;
    }

    void pause(std::chrono::milliseconds duration) override {
        pauses.push_back(duration);
        if (whilePaused) whilePaused(duration);
    }

private:
    struct Node {
        std::string bytes;
        std::uint64_t inode = 0;
        std::int64_t modified = 0;
        std::int64_t statusChanged = 0;
    };

    std::shared_ptr<Node> newNode(std::string bytes) {
        const std::int64_t now = ++clock_;
        return std::make_shared<Node>(Node{std::move(bytes), ++lastInode_, now, now});
    }

    static FileVersion versionOf(const Node& node) {
        return {true,          1, node.inode,         static_cast<std::int64_t>(node.bytes.size()),
                node.modified, 0, node.statusChanged, 0};
    }

    std::uint64_t linksTo(const Node& node) const {
        std::uint64_t links = 0;
        for (const auto& [name, other] : names_) links += other.get() == &node ? 1 : 0;
        return links;
    }

    // "<file>.<purpose>-<n>": the n-th file kept beside it, where a disk has the local time.
    std::filesystem::path nameBeside(const std::filesystem::path& file, std::string_view purpose,
                                     std::shared_ptr<Node> node) {
        const std::filesystem::path name = file.string() + "." + std::string(purpose) + "-" + std::to_string(++kept_);
        names_[name] = std::move(node);
        return name;
    }

    std::map<std::filesystem::path, std::shared_ptr<Node>> names_;
    std::set<std::filesystem::path> temporaries_;
    std::uint64_t lastInode_ = 0;
    std::int64_t clock_ = 0;
    int made_ = 0;
    int kept_ = 0;
};

}  // namespace quorvel
