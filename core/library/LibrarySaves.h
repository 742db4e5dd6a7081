#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/LifetimeGuard.h"
#include "library/LibraryMerge.h"
#include "library/Prompt.h"
#include "platform/LibraryFile.h"
#include "platform/UuidSource.h"

namespace quorvel {

// A save's merge of another program's version of the file with the library it saved:
// the file holds the library saved with `merged`'s changes.
struct MergedSave {
    MergedLibrary merged;
    std::uint64_t tag = 0;  // the save's tag (see LibrarySaves::save)
    // The library saved, which `merged` points into.
    std::shared_ptr<const std::vector<Prompt>> saved;
};

// The saves of the library into its file, carried out on the file's writing thread: each
// encodes the library it was given. A file that another program changed since it was
// read or written here is never written over: it is read, merged with the library saved
// (see mergeLibraries) and the result written; the main loop then takes the merge
// (takeUnpublishedMerge). Started on the main thread, which every callback is told on.
class LibrarySaves {
public:
    // How a save ended.
    struct Ended {
        FileSaveOutcome outcome;
        std::size_t count = 0;  // prompts it saved
        std::string problem;    // why another program's version was left as it is or kept aside
    };

    // `ended` is told once how each save ended.
    LibrarySaves(LibraryFile& file, UuidSource& uuids, std::function<void(const Ended&)> ended);

    // The library the file holds as read at start, what the first merge starts from.
    void startFrom(const std::vector<Prompt>& library);
    // Queues a save of `prompts`, which the writing thread encodes: the list is not to
    // change (see Published::snapshot); `tag` comes back with its merge. While another program's version of the
    // file cannot be parsed, it is left to its writer, unless `atQuit`: then it is kept
    // aside and `prompts` saved in its place. A save queued before a merge was taken is
    // dropped (superseded). `done` is told on the main loop.
    void save(std::shared_ptr<const std::vector<Prompt>> prompts, std::uint64_t tag, bool atQuit,
              std::function<void(const FileSaveOutcome&)> done);
    // Blocks until every queued save has ended: how the last one ended, told to `ended`
    // here if the main loop did not tell it yet (at quit it never does).
    FileSaveOutcome waitForWrites();
    // The library a save merged with another program's version, once: the library in
    // memory is to take it. Saves queued from now on are current again.
    std::shared_ptr<MergedSave> takeUnpublishedMerge();

private:
    struct Job;
    struct WritingState;

    // Merges another program's version of the file with the library a save was to write.
    static MergeDecision merge(WritingState& state, Job& job, std::string theirs);
    static void written(WritingState& state, Job& job, bool merged);
    void end(Job& job, const FileSaveOutcome& outcome);

    LibraryFile& file_;
    std::function<void(const Ended&)> ended_;
    // What the writing thread keeps between saves.
    std::shared_ptr<WritingState> writing_;
    // Merges taken by the main loop: a save queued before the last merge was taken is out of date.
    std::uint64_t mergesTaken_ = 0;
    std::shared_ptr<Job> lastSave_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
