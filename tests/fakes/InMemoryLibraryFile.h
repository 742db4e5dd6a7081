#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "platform/LibraryFile.h"
#include "platform/MainLoop.h"

namespace quorvel {

// The library file in memory. A write is carried out at once, unless `holdWrites` keeps
// it queued until completeWrites(); either way its completion is posted to the loop.
// As on disk, a write is refused as the file having changed while another program's
// bytes are in it (changeElsewhere), and bytes the file holds already are not written.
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
    // Writes that put new bytes into the file.
    int writesCarriedOut = 0;

    std::size_t queuedWrites() const { return queue_.size(); }

    // Another program writes the file (or removes it, with none) behind the library's back.
    void changeElsewhere(std::optional<std::string> newBytes) { bytes = std::move(newBytes); }

    // Carries out every queued write, in order.
    void completeWrites() {
        while (!queue_.empty()) {
            auto [produce, done, readsBefore] = std::move(queue_.front());
            queue_.pop_front();
            const WriteOutcome outcome = carryOut(produce, readsBefore);
            lastOutcome_ = outcome.state;
            ++writesEnded;
            loop_.post([done = std::move(done), outcome] { done(outcome); });
        }
    }

    std::string location() const override { return "memory:prompts.json"; }

    Contents read() override {
        lastRead_ = bytes && !readFailure ? std::make_shared<const std::string>(*bytes) : nullptr;
        if (readFailure) return {Contents::State::unreadable, {}, {}, *readFailure};
        if (!bytes) return {};
        return {Contents::State::read, *lastRead_, lastRead_, {}};
    }

    void acceptRead() override {
        known_ = lastRead_;
        ++reads_;
    }

    std::shared_ptr<const std::string> knownBytes() const override { return known_; }

    bool isReadOnly() const override { return readOnly; }

    void write(Producer produce, Completion done) override {
        queue_.emplace_back(std::move(produce), std::move(done), reads_);
        if (!holdWrites) completeWrites();
    }

    WriteOutcome::State waitForWrites() override {
        completeWrites();
        return lastOutcome_;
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
    WriteOutcome carryOut(const Producer& produce, std::uint64_t readsBefore) {
        if (readsBefore != reads_) return {WriteOutcome::State::fileChanged, {}};
        if (writeFailure) return {WriteOutcome::State::failed, *writeFailure};
        std::string produced = produce();
        const bool changedElsewhere = known_ ? bytes != *known_ : bytes.has_value();
        if (changedElsewhere && bytes != produced) return {WriteOutcome::State::fileChanged, {}};
        if (bytes != produced) ++writesCarriedOut;
        bytes = produced;
        known_ = std::make_shared<const std::string>(std::move(produced));
        return {};
    }

    MainLoop& loop_;
    std::deque<std::tuple<Producer, Completion, std::uint64_t>> queue_;
    std::shared_ptr<const std::string> lastRead_;
    std::shared_ptr<const std::string> known_;
    std::uint64_t reads_ = 0;
    WriteOutcome::State lastOutcome_ = WriteOutcome::State::written;
};

}  // namespace quorvel
