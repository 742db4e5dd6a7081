#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/LibraryFile.h"
#include "platform/MainLoop.h"

namespace quorvel {

// The library file in memory, with a version as a file system gives one (inode, size,
// modification and status-change times). A save is carried out at once, unless
// `holdWrites` keeps it queued until completeWrites(); either way its completion is
// posted to the loop. As on disk, a save looks at the file only when its version changed
// since it was read or written here, and then by its bytes: the same bytes, or the
// bytes about to be saved, are no change; another program's go to the save's merge.
class InMemoryLibraryFile final : public LibraryFile {
public:
    struct Version {
        std::uint64_t inode = 0;
        std::size_t size = 0;
        std::uint64_t modified = 0;
        std::uint64_t statusChanged = 0;
        bool operator==(const Version&) const = default;
    };

    explicit InMemoryLibraryFile(MainLoop& loop) : loop_(loop) {}

    // The file's bytes; none while there is no file. Assigned directly, they are the
    // file as it was before anything read it.
    std::optional<std::string> bytes;
    // While set, reading fails with this reason (as for a folder or a FIFO at its place).
    std::optional<std::string> readFailure;
    // While set, writes fail with this reason.
    std::optional<std::string> writeFailure;
    // While set, keeping a copy fails with this reason.
    std::optional<std::string> copyFailure;
    bool holdWrites = false;
    bool readOnly = false;
    // The copies kept, by location.
    std::map<std::string, std::string> copies;
    // Saves that ended, written or not.
    int writesEnded = 0;
    // Saves that put new bytes into the file.
    int writesCarriedOut = 0;
    // Merges of another program's version asked for.
    int merges = 0;

    std::size_t queuedWrites() const { return queue_.size(); }

    // Another program replaces the file by renaming a new one over it (or removes it, with none).
    void changeElsewhere(std::optional<std::string> newBytes) {
        bytes = std::move(newBytes);
        version_ = bytes ? Version{++lastInode_, bytes->size(), ++clock_, clock_} : Version{};
    }
    // Another program rewrites the file in place; `keepModificationTime` puts its
    // modification time back, as `touch -r` does (the status-change time cannot be).
    void rewriteInPlace(std::string newBytes, bool keepModificationTime = false) {
        bytes = std::move(newBytes);
        version_.size = bytes->size();
        if (!keepModificationTime) version_.modified = ++clock_;
        version_.statusChanged = ++clock_;
    }
    // Another program touches the file: new times, the same bytes.
    void touch() {
        version_.modified = ++clock_;
        version_.statusChanged = clock_;
    }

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

    std::string location() const override { return "memory:prompts.json"; }

    Contents read() override {
        if (readFailure) return {Contents::State::unreadable, {}, {}, *readFailure};
        if (bytes && version_ == Version{}) changeElsewhere(bytes);
        known_ = {version_, bytes};
        if (!bytes) return {};
        auto held = std::make_shared<const std::string>(*bytes);
        return {Contents::State::read, *held, held, {}};
    }

    bool isReadOnly() const override { return readOnly; }

    void save(Save save, Completion done) override {
        queue_.emplace_back(std::move(save), std::move(done));
        if (!holdWrites) completeWrites();
    }

    FileSaveOutcome waitForSaves() override {
        completeWrites();
        return lastOutcome_;
    }

    std::optional<std::string> keepCopy(std::string_view copy, std::string_view purpose, std::string& error) override {
        if (copyFailure) {
            error = *copyFailure;
            return std::nullopt;
        }
        const std::string location =
            "memory:prompts.json." + std::string(purpose) + "-" + std::to_string(copies.size() + 1);
        copies.emplace(location, std::string(copy));
        return location;
    }

    // The file as it is now; the copy cannot follow later changes as a second name would.
    std::optional<std::string> keepAside(std::string& error) override {
        return keepCopy(bytes.value_or(""), "unreadable", error);
    }

private:
    using State = FileSaveOutcome::State;
    struct Known {
        Version version;
        std::optional<std::string> bytes;
    };

    FileSaveOutcome carryOut(const Save& save) {
        if (!save.current()) return FileSaveOutcome::endedAs(State::superseded);
        if (readOnly) return FileSaveOutcome::endedAs(State::readOnly);
        if (readFailure) return FileSaveOutcome::endedAs(State::refused, *readFailure);
        std::string produced = save.produce();
        FileSaveOutcome outcome;
        if (version_ != known_.version) {
            if (!bytes) {
                outcome.removedElsewhere = known_.bytes.has_value();
            } else if (bytes != known_.bytes && bytes != produced) {
                ++merges;
                std::string().swap(produced);
                MergeDecision decision = save.merge(*bytes);
                switch (decision.action) {
                    case MergeDecision::Action::waitForWriter: return FileSaveOutcome::endedAs(State::waitForWriter);
                    case MergeDecision::Action::keepAsideAndWrite: {
                        std::string error;
                        outcome.keptAside = keepAside(error);
                        break;
                    }
                    case MergeDecision::Action::write: outcome.state = State::merged; break;
                }
                produced = std::move(decision.bytes);
            }
        }
        if (writeFailure) return FileSaveOutcome::endedAs(State::failed, *writeFailure);
        if (bytes != produced) {
            changeElsewhere(produced);
            ++writesCarriedOut;
        }
        known_ = {version_, bytes};
        save.written(outcome.state == State::merged);
        return outcome;
    }

    MainLoop& loop_;
    std::deque<std::pair<Save, Completion>> queue_;
    Version version_;
    Known known_;
    std::uint64_t lastInode_ = 0;
    std::uint64_t clock_ = 0;
    FileSaveOutcome lastOutcome_;
};

}  // namespace quorvel
