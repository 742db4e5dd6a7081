#include "DiskLibraryFile.h"

#include "ConfigurationFolder.h"

namespace quorvel {

namespace {

// Temporary files of a write are named "prompts.json.saving-XXXXXX" beside the target.
constexpr const char* kTemporaryMarker = ".saving-";

}  // namespace

DiskLibraryFile::DiskLibraryFile(MainLoop& loop, std::filesystem::path file)
    : loop_(loop),
      file_(std::move(file)),
      readOnly_(isMarkedReadOnly(finalTarget(file_)) || isMarkedReadOnly(finalTarget(file_).parent_path())),
      writer_([this] { writeQueued(); }) {
    // One process uses the configuration folder at a time: any temporary file is a leftover.
    if (!readOnly_) removeStaleTemporaries(finalTarget(file_), kTemporaryMarker);
}

DiskLibraryFile::~DiskLibraryFile() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

// Copied rather than mapped: a mapping faults (SIGBUS) where another process truncates
// the file while the library is parsed, and copying costs start-up little.
LibraryFile::Contents DiskLibraryFile::read() {
    std::string bytes;
    bool missing = false;
    FileVersion version;
    std::string error = readWholeFile(file_, bytes, missing, version);
    auto held = std::make_shared<const std::string>(std::move(bytes));
    {
        std::lock_guard lock(mutex_);
        lastRead_ = {version, missing || !error.empty() ? nullptr : held};
    }
    if (missing) return {};
    if (!error.empty()) return {Contents::State::unreadable, {}, {}, std::move(error)};
    return {Contents::State::read, *held, held, {}};
}

void DiskLibraryFile::acceptRead() {
    std::lock_guard lock(mutex_);
    known_ = lastRead_;
    ++reads_;
}

std::shared_ptr<const std::string> DiskLibraryFile::knownBytes() const {
    std::lock_guard lock(mutex_);
    return known_.bytes;
}

void DiskLibraryFile::write(Producer produce, Completion done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(produce), std::move(done), reads_});
    }
    changed_.notify_all();
}

LibraryFile::WriteOutcome::State DiskLibraryFile::waitForWrites() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return lastOutcome_;
}

std::optional<std::string> DiskLibraryFile::keepCopy(std::string_view bytes, std::string& error) {
    const auto copy = writeAsideCopy(file_, bytes, "unreadable", error);
    if (!copy) return std::nullopt;
    return copy->string();
}

std::optional<std::string> DiskLibraryFile::keepAside(std::string& error) {
    // Beside the file itself, where a second name for it can always be made.
    const auto aside = linkAside(finalTarget(file_), error);
    if (!aside) return std::nullopt;
    return aside->string();
}

// The writing thread: takes the writes in order until the file is destroyed, and
// finishes those already queued first.
void DiskLibraryFile::writeQueued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        QueuedWrite write = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();

        const WriteOutcome outcome = carryOut(write);
        loop_.post([done = std::move(write.done), outcome] { done(outcome); });

        lock.lock();
        writing_ = false;
        lastOutcome_ = outcome.state;
        changed_.notify_all();
    }
}

LibraryFile::WriteOutcome DiskLibraryFile::carryOut(const QueuedWrite& write) {
    Known known;
    {
        std::lock_guard lock(mutex_);
        if (write.readsBefore != reads_) return {WriteOutcome::State::fileChanged, {}};
        known = known_;
    }
    // The link's target changes when the user points the link elsewhere: look each time.
    const std::filesystem::path target = finalTarget(file_);
    auto bytes = std::make_shared<const std::string>(write.produce());
    FileVersion expected = currentVersion(target);
    if (expected != known.version) {
        // Only other bytes are another program's change: a touch or an unchanged save is none.
        std::string held;
        bool missing = false;
        if (!expected.exists || !readWholeFile(target, held, missing, expected).empty()) {
            return {WriteOutcome::State::fileChanged, {}};
        }
        if (held == *bytes) return adopt({expected, std::move(bytes)});
        if (!known.bytes || held != *known.bytes) return {WriteOutcome::State::fileChanged, {}};
    } else if (known.bytes && *known.bytes == *bytes) {
        return {};
    }
    const Replacement replacement = replaceFile(target, *bytes, kTemporaryMarker, expected);
    switch (replacement.outcome) {
        case Replacement::Outcome::targetChanged: return {WriteOutcome::State::fileChanged, {}};
        case Replacement::Outcome::failed: return {WriteOutcome::State::failed, replacement.error};
        case Replacement::Outcome::replaced: break;
    }
    return adopt({replacement.version, std::move(bytes)});
}

LibraryFile::WriteOutcome DiskLibraryFile::adopt(Known written) {
    std::lock_guard lock(mutex_);
    known_ = std::move(written);
    return {};
}

}  // namespace quorvel
