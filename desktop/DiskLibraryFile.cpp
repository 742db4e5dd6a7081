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
        known_ = {version, missing || !error.empty() ? nullptr : held};
    }
    if (missing) return {};
    if (!error.empty()) return {Contents::State::unreadable, {}, {}, std::move(error)};
    return {Contents::State::read, *held, held, {}};
}

void DiskLibraryFile::save(Save save, Completion done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(save), std::move(done)});
    }
    changed_.notify_all();
}

FileSaveOutcome DiskLibraryFile::waitForSaves() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return lastOutcome_;
}

std::optional<std::string> DiskLibraryFile::keepCopy(std::string_view bytes, std::string_view purpose,
                                                     std::string& error) {
    const auto copy = writeAsideCopy(file_, bytes, purpose, error);
    if (!copy) return std::nullopt;
    return copy->string();
}

std::optional<std::string> DiskLibraryFile::keepAside(std::string& error) {
    // Beside the file itself, where a second name for it can always be made.
    const auto aside = linkAside(finalTarget(file_), error);
    if (!aside) return std::nullopt;
    return aside->string();
}

// The writing thread: takes the saves in order until the file is destroyed, and
// finishes those already queued first.
void DiskLibraryFile::writeQueued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        QueuedSave queued = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();

        const FileSaveOutcome outcome = carryOut(queued.save);
        loop_.post([done = std::move(queued.done), outcome] { done(outcome); });

        lock.lock();
        writing_ = false;
        lastOutcome_ = outcome;
        changed_.notify_all();
    }
}

FileSaveOutcome DiskLibraryFile::carryOut(const Save& save) {
    using State = FileSaveOutcome::State;
    if (!save.current()) return {State::superseded};
    // The link's target changes when the user points the link elsewhere: look each time.
    const std::filesystem::path target = finalTarget(file_);
    if (isMarkedReadOnly(target) || isMarkedReadOnly(target.parent_path())) return {State::readOnly};
    std::string bytes = save.produce();
    FileSaveOutcome outcome;
    FileVersion expected = currentVersion(target);
    if (expected != known_.version) {
        std::string held;
        bool missing = false;
        const std::string error = readWholeFile(target, held, missing, expected);
        if (missing) {
            outcome.removedElsewhere = known_.bytes != nullptr;
        } else if (!error.empty()) {
            return {State::refused, error};
        } else if (held == bytes || (known_.bytes && held == *known_.bytes)) {
            // Only other bytes are another program's change: a touch or an unchanged save is none.
            known_ = {expected, std::make_shared<const std::string>(std::move(held))};
        } else {
            // Only one of the two versions is held while the other program's is merged.
            std::string().swap(bytes);
            MergeDecision decision = save.merge(std::move(held));
            switch (decision.action) {
                case MergeDecision::Action::waitForWriter: return {State::waitForWriter};
                case MergeDecision::Action::keepAsideAndWrite: {
                    std::string keepError;
                    outcome.keptAside = keepAside(keepError);
                    if (!outcome.keptAside) return {State::failed, keepError};
                    // The second name changed the file's status-change time.
                    expected = currentVersion(target);
                    break;
                }
                case MergeDecision::Action::write: outcome.state = State::merged; break;
            }
            bytes = std::move(decision.bytes);
        }
    }
    if (known_.version == expected && known_.bytes && *known_.bytes == bytes) {
        save.written(outcome.state == State::merged);
        return outcome;
    }
    const Replacement replacement = replaceFile(target, bytes, kTemporaryMarker, expected);
    switch (replacement.outcome) {
        case Replacement::Outcome::targetChanged: return {State::refused, "another program changed it meanwhile"};
        case Replacement::Outcome::failed: return {State::failed, replacement.error};
        case Replacement::Outcome::replaced: break;
    }
    known_ = {replacement.version, std::make_shared<const std::string>(std::move(bytes))};
    save.written(outcome.state == State::merged);
    return outcome;
}

}  // namespace quorvel
