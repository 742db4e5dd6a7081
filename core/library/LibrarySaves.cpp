#include "library/LibrarySaves.h"

#include "files/SharedFile.h"
#include "foundation/LogService.h"
#include "library/LibraryReports.h"
#include "library/StoredLibrary.h"

namespace quorvel {

// What the writing thread keeps between saves. `file` and `uuids` outlive the writing thread.
struct LibrarySaves::WritingState {
    LibraryFile& file;
    UuidSource& uuids;
    // The library the file holds, as last read or written here: what a merge starts from.
    LibraryBase fileBase;
    // Merges written: a save queued before the main loop took the last one is out of date.
    std::uint64_t mergesWritten = 0;
    std::mutex mutex;
    std::shared_ptr<MergedSave> unpublished;  // guarded by `mutex`
};

// One save, shared by the main loop and the writing thread.
struct LibrarySaves::Job {
    // The library to save, let go once the save has ended.
    std::shared_ptr<const std::vector<Prompt>> snapshot;
    std::size_t count = 0;
    std::uint64_t tag = 0;
    bool atQuit = false;
    std::uint64_t mergesTaken = 0;
    // Set on the writing thread: why another program's version was left or kept aside.
    std::string problem;
    // Set on the main loop once its end has been told.
    bool told = false;
};

LibrarySaves::LibrarySaves(LibraryFile& file, UuidSource& uuids, std::function<void(const Ended&)> ended)
    : file_(file), ended_(std::move(ended)), writing_(std::make_shared<WritingState>(file, uuids)) {}

void LibrarySaves::startFrom(const std::vector<Prompt>& library) { writing_->fileBase = LibraryBase(library); }

void LibrarySaves::save(std::shared_ptr<const std::vector<Prompt>> prompts, std::uint64_t tag, bool atQuit,
                        std::function<void(const FileSaveOutcome&)> done) {
    auto job = std::make_shared<Job>();
    job->count = prompts->size();
    job->snapshot = std::move(prompts);
    job->tag = tag;
    job->atQuit = atQuit;
    job->mergesTaken = mergesTaken_;
    lastSave_ = job;
    file_.save({[state = writing_, job] { return job->mergesTaken == state->mergesWritten; },
                [job, location = file_.location()] { return encodedReporting(*job->snapshot, location); },
                [state = writing_, job](std::string theirs) { return merge(*state, *job, std::move(theirs)); },
                [state = writing_, job](bool merged) { written(*state, *job, merged); }},
               lifetime_.guard([this, job, done = std::move(done)](const FileSaveOutcome& outcome) {
                   end(*job, outcome);
                   if (done) done(outcome);
               }));
}

FileSaveOutcome LibrarySaves::waitForWrites() {
    const FileSaveOutcome outcome = file_.waitForSaves();
    if (lastSave_) end(*lastSave_, outcome);
    return outcome;
}

void LibrarySaves::end(Job& job, const FileSaveOutcome& outcome) {
    if (job.told) return;
    job.told = true;
    job.snapshot.reset();
    ended_({outcome, job.count, job.problem});
}

MergeDecision LibrarySaves::merge(WritingState& state, Job& job, std::string bytes) {
    const std::string location = state.file.location();
    // Of the other program's prompts, only those it changed since the base are kept.
    TheirLibrary theirs;
    DecodedLibrary decoded =
        decodePrompts(bytes, [&](const Prompt& prompt) { return theirs.note(prompt, state.fileBase); });
    if (decoded.unreadable) {
        job.problem = decoded.problems.front();
        return unparsedVersion(job.atQuit, [&] { return encodedReporting(*job.snapshot, location); });
    }
    bool kept = true;
    reportUnreadPrompts(decoded, "at " + location, [&] { return keepAsideMessage(state.file, bytes, true, kept); });
    if (!kept) {
        job.problem = "what could not be read of it could not be kept aside";
        return {MergeDecision::Action::waitForWriter, {}};
    }
    std::string().swap(bytes);
    for (const auto& id : decoded.unreadIds) theirs.noteUnread(id);
    theirs.changed = std::move(decoded.prompts);
    theirs.giveCopiesNewIds(state.uuids);
    MergedLibrary merged = mergeLibraries(state.fileBase, theirs, *job.snapshot);
    logInfo(changedElsewhereAt(location) + "; merged its " + std::to_string(theirs.ids.size()) +
                " prompts with the changes made here",
            LogCategory::prompt);
    theirs = {};
    reportMerge(state.file, merged.report);
    merged.report = {};
    std::string text = encodedReporting(mergedView(*job.snapshot, merged), location);
    auto result = std::make_shared<MergedSave>(MergedSave{std::move(merged), job.tag, job.snapshot});
    std::lock_guard lock(state.mutex);
    state.unpublished = std::move(result);
    return {MergeDecision::Action::write, std::move(text)};
}

void LibrarySaves::written(WritingState& state, Job& job, bool merged) {
    if (!merged) {
        state.fileBase = LibraryBase(*job.snapshot);
        return;
    }
    std::lock_guard lock(state.mutex);
    // Made now, once the merged library's text is gone.
    state.fileBase = LibraryBase(mergedView(*job.snapshot, state.unpublished->merged));
    ++state.mergesWritten;
}

std::shared_ptr<MergedSave> LibrarySaves::takeUnpublishedMerge() {
    std::shared_ptr<MergedSave> merged;
    {
        std::lock_guard lock(writing_->mutex);
        if (writing_->mergesWritten == mergesTaken_) return nullptr;
        merged = std::move(writing_->unpublished);
    }
    ++mergesTaken_;
    return merged;
}

}  // namespace quorvel
