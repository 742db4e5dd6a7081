#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "AtomicFile.h"
#include "platform/LibraryFile.h"
#include "platform/MainLoop.h"

namespace quorvel {

// The prompt library as a JSON file of the user's own, "prompts.json" in the
// configuration folder. Writes run on a thread of their own, in order, each an atomic
// replacement through a symbolic link to its target; destruction waits for the last.
// Temporary files an interrupted write left behind are removed when it is made, unless
// the user made the file or its folder read-only.
// Reading copies the file into memory: what another process does to the file afterwards
// never reaches the bytes read, and a file cut short while it is read reads as damaged.
// The file is kept aside by a second name (a hard link beside the file a symbolic link
// ends in), so a program still writing into it writes into the file kept aside.
// A write checks the file's device, inode, size and modification and status-change
// times against those last accepted or written here; where any differs, the file is
// read again and compared byte for byte.
class DiskLibraryFile final : public LibraryFile {
public:
    static constexpr const char* fileName = "prompts.json";

    DiskLibraryFile(MainLoop& loop, std::filesystem::path file);
    ~DiskLibraryFile() override;
    DiskLibraryFile(const DiskLibraryFile&) = delete;
    DiskLibraryFile& operator=(const DiskLibraryFile&) = delete;

    std::string location() const override { return file_.string(); }
    Contents read() override;
    bool isReadOnly() const override { return readOnly_; }
    void save(Save save, Completion done) override;
    FileSaveOutcome waitForSaves() override;
    std::optional<std::string> keepCopy(std::string_view bytes, std::string_view purpose, std::string& error) override;
    std::optional<std::string> keepAside(std::string& error) override;

private:
    struct QueuedSave {
        Save save;
        Completion done;
    };
    // The file as it was last read or written here.
    struct Known {
        FileVersion version;
        std::shared_ptr<const std::string> bytes;  // none when there was no file
    };

    void writeQueued();
    FileSaveOutcome carryOut(const Save& save);

    MainLoop& loop_;
    const std::filesystem::path file_;
    const bool readOnly_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QueuedSave> queue_;
    // The file as last read or written here: a write goes ahead only while it is still there.
    // Only the writing thread uses it once the file has been read.
    Known known_;
    bool writing_ = false;
    FileSaveOutcome lastOutcome_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace quorvel
