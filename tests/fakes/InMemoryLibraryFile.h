#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "fakes/InMemoryFileSystem.h"
#include "files/SharedLibraryFile.h"
#include "platform/MainLoop.h"

namespace quorvel {

// The library file on a file system in memory, shared with the tests' "other programs"
// by the program's own rule (SharedLibraryFile). A save is carried out at once, on the
// test's thread, unless `holdWrites` keeps it queued until completeWrites(); either way
// its completion is posted to the loop. The file system's failures (readFailure,
// writeFailure, copyFailure, readOnly) are the test's to set, and so are its moments for
// another program's writes (afterRename, beforeLink, whilePaused).
class InMemoryLibraryFile final : public InMemoryFileSystem, public SharedLibraryFile {
public:
    static constexpr const char* path = "memory:prompts.json";

    // The file system, a base constructed before SharedLibraryFile, is the one it saves on.
    explicit InMemoryLibraryFile(MainLoop& loop)
        : SharedLibraryFile(static_cast<InMemoryFileSystem&>(*this), path), loop_(loop) {}

    using InMemoryFileSystem::isReadOnly;
    using InMemoryFileSystem::read;
    using SharedLibraryFile::isReadOnly;
    using SharedLibraryFile::read;

    bool holdWrites = false;
    // Saves that ended, written or not.
    int writesEnded = 0;
    // Merges of another program's version asked for.
    int merges = 0;
    // What another program does once, while a save has merged its version and not yet written.
    std::function<void()> whileMerging;

    // The file's bytes; none while there is no file.
    std::optional<std::string> bytes() const { return bytesAt(path); }
    // Saves that put new bytes into the file.
    int writesCarriedOut() const { return renames; }
    // The copies and second names kept beside the file, by location.
    std::map<std::string, std::string> copies() const { return filesBeside(path); }
    void removeCopies() { removeFilesBeside(path); }

    // Another program replaces the file by renaming a new one over it (or removes it, with
    // none); before anything read it, this is the file as it was.
    void changeElsewhere(std::optional<std::string> newBytes) { renameElsewhere(path, std::move(newBytes)); }
    void rewriteInPlace(std::string newBytes, bool keepModificationTime = false) {
        InMemoryFileSystem::rewriteInPlace(path, std::move(newBytes), keepModificationTime);
    }
    void touch() { InMemoryFileSystem::touch(path); }

    std::size_t queuedWrites() const { return queue_.size(); }

    // Carries out every queued save, in order.
    void completeWrites() {
        while (!queue_.empty()) {
            auto [save, done] = std::move(queue_.front());
            queue_.pop_front();
            lastOutcome_ = carryOut(save);
            ++writesEnded;
            loop_.post([done = std::move(done), outcome = lastOutcome_] { done(outcome); });
        }
    }

    void save(Save save, Completion done) override {
        save.merge = [this, merge = std::move(save.merge)](std::string theirs) {
            ++merges;
            MergeDecision decision = merge(std::move(theirs));
            if (whileMerging) std::exchange(whileMerging, nullptr)();
            return decision;
        };
        queue_.emplace_back(std::move(save), std::move(done));
        if (!holdWrites) completeWrites();
    }

    FileSaveOutcome waitForSaves() override {
        completeWrites();
        return lastOutcome_;
    }

private:
    MainLoop& loop_;
    std::deque<std::pair<Save, Completion>> queue_;
    FileSaveOutcome lastOutcome_;
};

}  // namespace quorvel
