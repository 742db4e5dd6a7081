#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/LibraryFile.h"
#include "platform/MainLoop.h"

namespace quorvel {

// The library file in memory. A write is carried out at once, unless `holdWrites` keeps
// it queued until completeWrites(); either way its completion is posted to the loop.
// After changeElsewhere(), writes are refused as the file having changed until the next read.
class InMemoryLibraryFile final : public LibraryFile {
public:
    explicit InMemoryLibraryFile(MainLoop& loop) : loop_(loop) {}

    // The file's bytes; none while there is no file.
    std::optional<std::string> bytes;
    // While set, reading fails with this reason.
    std::optional<std::string> readFailure;
    // While set, writes fail with this reason.
    std::optional<std::string> writeFailure;
    // While set, keeping a copy fails with this reason.
    std::optional<std::string> copyFailure;
    bool holdWrites = false;
    bool readOnly = false;
    // The copies kept, by location.
    std::map<std::string, std::string> copies;
    // Writes that ended, written or not.
    int writesEnded = 0;

    std::size_t queuedWrites() const { return queue_.size(); }

    // Another program writes the file (or removes it, with none) behind the library's back.
    void changeElsewhere(std::optional<std::string> newBytes) {
        bytes = std::move(newBytes);
        changedSinceRead_ = true;
    }

    // Carries out every queued write, in order.
    void completeWrites() {
        while (!queue_.empty()) {
            auto [produce, done] = std::move(queue_.front());
            queue_.pop_front();
            WriteOutcome outcome;
            if (changedSinceRead_) {
                outcome.state = WriteOutcome::State::fileChanged;
            } else if (writeFailure) {
                outcome = {WriteOutcome::State::failed, *writeFailure};
            } else {
                bytes = produce();
            }
            lastWritten_ = outcome.state == WriteOutcome::State::written;
            ++writesEnded;
            loop_.post([done = std::move(done), outcome] { done(outcome); });
        }
    }

    std::string location() const override { return "memory:prompts.json"; }

    Contents read() override {
        changedSinceRead_ = false;
        if (readFailure) return {Contents::State::unreadable, {}, {}, *readFailure};
        if (!bytes) return {};
        return Contents::holding(*bytes);
    }

    bool isReadOnly() const override { return readOnly; }

    void write(Producer produce, Completion done) override {
        queue_.emplace_back(std::move(produce), std::move(done));
        if (!holdWrites) completeWrites();
    }

    bool waitForWrites() override {
        completeWrites();
        return lastWritten_;
    }

    std::optional<std::string> keepCopy(std::string_view copy, std::string& error) override {
        if (copyFailure) {
            error = *copyFailure;
            return std::nullopt;
        }
        const std::string location = "memory:prompts.json.unreadable-" + std::to_string(copies.size() + 1);
        copies.emplace(location, std::string(copy));
        return location;
    }

    // The file as it is now; the copy cannot follow later changes as a second name would.
    std::optional<std::string> keepAside(std::string& error) override { return keepCopy(bytes.value_or(""), error); }

private:
    MainLoop& loop_;
    std::deque<std::pair<Producer, Completion>> queue_;
    bool lastWritten_ = true;
    bool changedSinceRead_ = false;
};

}  // namespace quorvel
