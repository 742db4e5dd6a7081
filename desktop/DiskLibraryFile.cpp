#include "DiskLibraryFile.h"

#include "AtomicFile.h"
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
    std::string error = readWholeFile(file_, bytes, missing);
    if (missing) return {};
    if (!error.empty()) return {Contents::State::unreadable, {}, {}, std::move(error)};
    return Contents::holding(std::move(bytes));
}

void DiskLibraryFile::write(Producer produce, Completion done) {
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(produce), std::move(done));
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

// The writing thread: takes the writes in order until the file is destroyed, and
// finishes those already queued first.
void DiskLibraryFile::writeQueued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        auto [produce, done] = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();

        const std::string content = produce();
        // The link's target changes when the user points the link elsewhere: look each time.
        const std::optional<std::string> failure = replaceFile(finalTarget(file_), content, kTemporaryMarker);
        loop_.post([done = std::move(done), failure] { done(failure); });

        lock.lock();
        writing_ = false;
        lastWritten_ = !failure;
        changed_.notify_all();
    }
}

}  // namespace quorvel
