#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "SharedFile.h"
#include "platform/LibraryFile.h"
#include "platform/MainLoop.h"

namespace quorvel {

// The prompt library as a JSON file of the user's own, "prompts.json" in the
// configuration folder, shared with other programs by the rule of SharedFile. Saves run
// on a thread of their own, in order; destruction waits for the last.
// Reading copies the file into memory: what another process does to the file afterwards
// never reaches the bytes read, and a file cut short while it is read reads as damaged.
class DiskLibraryFile final : public LibraryFile {
public:
    static constexpr const char* fileName = "prompts.json";

    DiskLibraryFile(MainLoop& loop, std::filesystem::path file);
    ~DiskLibraryFile() override;
    DiskLibraryFile(const DiskLibraryFile&) = delete;
    DiskLibraryFile& operator=(const DiskLibraryFile&) = delete;

    std::string location() const override { return file_.path().string(); }
    Contents read() override;
    bool isReadOnly() const override { return file_.isReadOnly(); }
    void save(Save save, Completion done) override;
    FileSaveOutcome waitForSaves() override;
    std::optional<std::string> keepCopy(std::string_view bytes, std::string_view purpose, std::string& error) override;
    std::optional<std::string> keepAside(std::string& error) override;

private:
    struct QueuedSave {
        Save save;
        Completion done;
    };

    void saveQueued();
    FileSaveOutcome carryOut(const Save& save);

    MainLoop& loop_;
    // Read on the main thread at start, then used by the writing thread alone.
    SharedFile file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QueuedSave> queue_;
    bool saving_ = false;
    FileSaveOutcome lastOutcome_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace quorvel
