#include "DiskLibraryFile.h"

namespace quorvel {

DiskLibraryFile::DiskLibraryFile(MainLoop& loop, std::filesystem::path file)
    : loop_(loop), file_(std::move(file), LogCategory::prompt), writer_([this] { saveQueued(); }) {}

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
    SharedFile::Read read = file_.readAtStart();
    switch (read.state) {
        case SharedFile::Read::State::missing: return {};
        case SharedFile::Read::State::unreadable:
            return {Contents::State::unreadable, {}, {}, std::move(read.error)};
        case SharedFile::Read::State::read: break;
    }
    auto held = std::make_shared<const std::string>(std::move(read.bytes));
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
    changed_.wait(lock, [this] { return queue_.empty() && !saving_; });
    return lastOutcome_;
}

std::optional<std::string> DiskLibraryFile::keepCopy(std::string_view bytes, std::string_view purpose,
                                                     std::string& error) {
    const auto copy = file_.keepCopy(bytes, purpose, error);
    if (!copy) return std::nullopt;
    return copy->string();
}

std::optional<std::string> DiskLibraryFile::keepAside(std::string& error) {
    const auto aside = file_.keepAside(error);
    if (!aside) return std::nullopt;
    return aside->string();
}

// The writing thread: takes the saves in order until the file is destroyed, and
// finishes those already queued first.
void DiskLibraryFile::saveQueued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        QueuedSave queued = std::move(queue_.front());
        queue_.pop_front();
        saving_ = true;
        lock.unlock();

        const FileSaveOutcome outcome = carryOut(queued.save);
        loop_.post([done = std::move(queued.done), outcome] { done(outcome); });

        lock.lock();
        saving_ = false;
        lastOutcome_ = outcome;
        changed_.notify_all();
    }
}

FileSaveOutcome DiskLibraryFile::carryOut(const Save& save) {
    using State = FileSaveOutcome::State;
    if (!save.current()) return FileSaveOutcome::endedAs(State::superseded);
    const FileSaveOutcome outcome = file_.save(save.produce, save.merge);
    if (outcome.state == State::written || outcome.state == State::merged) save.written(outcome.state == State::merged);
    return outcome;
}

}  // namespace quorvel
