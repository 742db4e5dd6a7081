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
    {
        std::lock_guard lock(mutex_);
        version_ = version;
        ++reads_;
    }
    if (missing) return {};
    if (!error.empty()) return {Contents::State::unreadable, {}, {}, std::move(error)};
    return Contents::holding(std::move(bytes));
}

void DiskLibraryFile::write(Producer produce, Completion done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(produce), std::move(done), reads_});
    }
    changed_.notify_all();
}

bool DiskLibraryFile::waitForWrites() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return lastWritten_;
}

std::optional<std::string> DiskLibraryFile::keepCopy(std::string_view bytes, std::string& error) {
    const auto copy = writeAsideCopy(file_, bytes, error);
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
        lastWritten_ = outcome.state == WriteOutcome::State::written;
        changed_.notify_all();
    }
}

LibraryFile::WriteOutcome DiskLibraryFile::carryOut(const QueuedWrite& write) {
    FileVersion expected;
    {
        std::lock_guard lock(mutex_);
        if (write.readsBefore != reads_) return {WriteOutcome::State::fileChanged, {}};
        expected = version_;
    }
    // The link's target changes when the user points the link elsewhere: look each time.
    const Replacement replacement = replaceFile(finalTarget(file_), write.produce(), kTemporaryMarker, expected);
    switch (replacement.outcome) {
        case Replacement::Outcome::targetChanged: return {WriteOutcome::State::fileChanged, {}};
        case Replacement::Outcome::failed: return {WriteOutcome::State::failed, replacement.error};
        case Replacement::Outcome::replaced: break;
    }
    std::lock_guard lock(mutex_);
    version_ = replacement.version;
    return {};
}

}  // namespace quorvel
