#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "files/SharedLibraryFile.h"
#include "platform/MainLoop.h"

namespace quorvel {

// The prompt library as a JSON file of the user's own, "prompts.json" in the
// configuration folder, shared with other programs by the rule of SharedFile. Saves run
// on a thread of their own, in order; destruction waits for the last.
// Reading copies the file into memory: what another process does to the file afterwards
// never reaches the bytes read, and a file cut short while it is read reads as damaged.
class DiskLibraryFile final : public SharedLibraryFile {
public:
    static constexpr const char* fileName = "prompts.json";

    DiskLibraryFile(MainLoop& loop, std::filesystem::path file);
    ~DiskLibraryFile() override;
    DiskLibraryFile(const DiskLibraryFile&) = delete;
    DiskLibraryFile& operator=(const DiskLibraryFile&) = delete;

    void save(Save save, Completion done) override;
    FileSaveOutcome waitForSaves() override;

private:
    struct QueuedSave {
        Save save;
        Completion done;
    };

    void saveQueued();

    MainLoop& loop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QueuedSave> queue_;
    bool saving_ = false;
    FileSaveOutcome lastOutcome_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace quorvel
