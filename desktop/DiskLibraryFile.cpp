/*
 * Runs library saves on one writer thread. save queues a job under the mutex, and saveQueued
 * carries out jobs in order outside the lock, posting each completion to the main loop.
 * waitForSaves blocks until the queue is empty and no save runs.
 */
#include "DiskLibraryFile.h"

#include "PosixFileSystem.h"

namespace quorvel {

DiskLibraryFile::DiskLibraryFile(MainLoop& loop, std::filesystem::path file)
    : SharedLibraryFile(PosixFileSystem::shared(), std::move(file)), loop_(loop), writer_([this] { saveQueued(); }) {}

DiskLibraryFile::~DiskLibraryFile() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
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
    // Answers the outcome of the latest save, a default one if none has run.
    changed_.wait(lock, [this] { return queue_.empty() && !saving_; });
    return lastOutcome_;
}

// The writing thread: takes the saves in order until the file is destroyed, and
// finishes those already queued first.
void DiskLibraryFile::saveQueued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping is honoured only with an empty queue, so saves queued before destruction are
        // still written.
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

}  // namespace quorvel
