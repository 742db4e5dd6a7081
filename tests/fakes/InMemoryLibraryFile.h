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

    // Carries out every queued write, in order.
    void completeWrites() {
        while (!queue_.empty()) {
            auto [produce, done] = std::move(queue_.front());
            queue_.pop_front();
            std::optional<std::string> failure = writeFailure;
            std::string written = produce();
            if (!failure) bytes = std::move(written);
            lastWritten_ = !failure;
            ++writesEnded;
            loop_.post([done = std::move(done), failure] { done(failure); });
        }
    }

    std::string location() const override { return "memory:prompts.json"; }

    Contents read() override {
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

private:
    MainLoop& loop_;
    std::deque<std::pair<Producer, Completion>> queue_;
    bool lastWritten_ = true;
};

}  // namespace quorvel
