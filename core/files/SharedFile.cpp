#include "files/SharedFile.h"

#include "common/Json.h"
#include "files/RetryDelay.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Temporary files of a save are named "<final target>.saving-XXXXXX" beside it.
constexpr std::string_view kTemporaryMarker = ".saving-";
// Looks at the file a save takes before it gives up until the next save, while another
// program goes on changing the file.
constexpr int kLooksPerSave = 4;

// Pauses at start while the file read does not parse and goes on changing: a writer that
// finishes within the first two waits of a save's retries loses nothing.
constexpr int kWaitsAtStart = 2;

using State = FileSaveOutcome::State;

FileSaveOutcome refused(std::string reason) { return FileSaveOutcome::endedAs(State::refused, std::move(reason)); }

FileSaveOutcome failed(std::string reason) { return FileSaveOutcome::endedAs(State::failed, std::move(reason)); }

bool isSameFile(const FileVersion& one, const FileVersion& other) {
    return one.exists && other.exists && one.device == other.device && one.inode == other.inode;
}

// `after` is `before` with only a second name made: the same file, its bytes and
// modification time unchanged, its status-change time whatever the link made it.
bool isOnlyLinkedSince(const FileVersion& before, const FileVersion& after) {
    return isSameFile(before, after) && before.size == after.size && before.modifiedSeconds == after.modifiedSeconds &&
           before.modifiedNanoseconds == after.modifiedNanoseconds;
}

// Bytes read that do not parse as JSON, even repaired as their readers repair them.
bool isUnparsed(const FileRead& read) {
    if (!read.error.empty() || parsesAsJson(read.bytes)) return false;
    bool repaired = false;
    return !parsesAsJson(repairedJsonText(read.bytes, repaired));
}

// A digest that could not be computed matches none.
bool sameBytes(const std::optional<ContentDigest>& one, const std::optional<ContentDigest>& other) {
    return one && other && *one == *other;
}

}  // namespace

MergeDecision unparsedVersion(bool atQuit, const SharedFile::Producer& ours) {
    if (!atQuit) return {MergeDecision::Action::waitForWriter, {}};
    return {MergeDecision::Action::keepAsideAndWrite, ours()};
}

SharedFile::SharedFile(FileSystem& files, fs::path file, LogCategory category)
    : files_(files), file_(std::move(file)), category_(category) {}

SharedFile::Read SharedFile::readAtStart() {
    if (!isReadOnly()) files_.removeStaleTemporaries(files_.finalTarget(file_), kTemporaryMarker);
    FileRead read = readOnceWritten();
    known_ = {};
    if (read.missing) return {};
    if (!read.error.empty()) return {Read::State::unreadable, {}, std::move(read.error)};
    known_ = {read.version, files_.digestOf(read.bytes)};
    lastRead_ = known_.digest;
    return {Read::State::read, std::move(read.bytes), {}};
}

FileRead SharedFile::readOnceWritten() {
    FileRead read = files_.read(file_);
    // Waited for as a save waits for another program's version it cannot parse.
    RetryDelay delay;
    for (int wait = 0; wait < kWaitsAtStart && isUnparsed(read); ++wait) {
        files_.pause(delay.next());
        if (files_.look(file_).version == read.version) break;
        read = files_.read(file_);
    }
    return read;
}

bool SharedFile::isReadOnly() const {
    const fs::path target = files_.finalTarget(file_);
    return files_.isReadOnly(target) || files_.isReadOnly(target.parent_path());
}

FileSaveOutcome SharedFile::save(const Producer& produce, const Merger& merge) {
    // The link's target changes when the user points the link elsewhere: look each time.
    const fs::path target = files_.finalTarget(file_);
    if (isReadOnly()) return FileSaveOutcome::endedAs(State::readOnly);
    if (auto problem = whyNotSaved(target)) return refused(std::move(*problem));
    Content ours = contentOf(produce(), false);
    std::optional<std::string> keptAside;
    for (int look = 0; look < kLooksPerSave; ++look) {
        if (auto outcome = saveOnce(target, produce, ours, merge, keptAside)) {
            outcome->keptAside = std::move(keptAside);
            return *outcome;
        }
    }
    FileSaveOutcome outcome = failed("another program changed it again while it was read");
    outcome.keptAside = std::move(keptAside);
    return outcome;
}

std::optional<fs::path> SharedFile::keepCopy(std::string_view bytes, std::string_view purpose, std::string& error) {
    return files_.writeCopy(file_, bytes, purpose, error);
}

std::optional<fs::path> SharedFile::keepAside(std::string& error) {
    // Beside the file itself, where a second name for it can always be made.
    const fs::path target = files_.finalTarget(file_);
    const FileVersion now = files_.look(target).version;
    if (keptAside_ && isSameFile(now, keptAside_->version) &&
        isSameFile(files_.look(keptAside_->path).version, keptAside_->version)) {
        return keptAside_->path;
    }
    auto aside = files_.link(target, "unreadable", error);
    if (!aside) return std::nullopt;
    keptAside_ = KeptAside{files_.look(*aside).version, *aside};
    // Another program's save between the look and the link is no change of ours, even one
    // that kept the size and put the modification time back.
    if (isOnlyLinkedSince(now, keptAside_->version) && namesTheBytesRead(*aside)) {
        ownLinks_.push_back({now, keptAside_->version});
    }
    return aside;
}

bool SharedFile::namesTheBytesRead(const fs::path& name) {
    const FileRead read = files_.read(name);
    return read.error.empty() && sameBytes(files_.digestOf(read.bytes), lastRead_);
}

SharedFile::Content SharedFile::contentOf(std::string bytes, bool merged) const {
    const std::optional<ContentDigest> digest = files_.digestOf(bytes);
    return {std::move(bytes), digest, merged};
}

FileSaveOutcome SharedFile::savedAs(const Content& ours, bool removedElsewhere) {
    FileSaveOutcome outcome = FileSaveOutcome::endedAs(ours.merged ? State::merged : State::written);
    outcome.removedElsewhere = removedElsewhere;
    return outcome;
}

std::optional<std::string> SharedFile::whyNotSaved(const fs::path& target) const {
    // Saving would create the missing folders: never through a link, into a share not mounted.
    if (target != file_ && !files_.folderExists(target.parent_path())) {
        return "a symbolic link into " + target.parent_path().string() + ", which does not exist";
    }
    std::string problem = files_.look(target).problem;
    if (problem.empty()) return std::nullopt;
    return problem;
}

std::optional<FileSaveOutcome> SharedFile::saveOnce(const fs::path& target, const Producer& produce, Content& ours,
                                                    const Merger& merge, std::optional<std::string>& keptAside) {
    const FileLook look = files_.look(target);
    if (!look.problem.empty()) return refused(look.problem);
    FileVersion expected = look.version;
    bool removedElsewhere = false;
    if (expected == known_.version) {
        if (sameBytes(known_.digest, ours.digest)) return savedAs(ours, false);
    } else if (!expected.exists) {
        removedElsewhere = known_.version.exists;
    } else {
        // One version of the file is held at a time: ours is made again where it is still needed.
        ours.letGo();
        FileRead theirs = files_.read(target);
        if (theirs.missing) return std::nullopt;
        if (!theirs.error.empty()) return refused(theirs.error);
        expected = theirs.version;
        const std::optional<ContentDigest> digest = files_.digestOf(theirs.bytes);
        lastRead_ = digest;
        if (sameBytes(digest, ours.digest)) {
            known_ = {expected, digest};
            return savedAs(ours, false);
        }
        if (!sameBytes(digest, known_.digest)) {
            ownLinks_.clear();
            MergeDecision decision = merge(std::move(theirs.bytes));
            if (decision.action == MergeDecision::Action::waitForWriter) {
                return FileSaveOutcome::endedAs(State::waitForWriter);
            }
            ours = contentOf(std::move(decision.bytes), decision.action == MergeDecision::Action::write);
            if (decision.action == MergeDecision::Action::keepAsideAndWrite) {
                std::string error;
                const auto aside = keepAside(error);
                if (!aside) return refused("could not keep it aside: " + error);
                keptAside = aside->string();
            }
            const auto linked = afterOwnLinks(expected);
            if (!linked) return std::nullopt;
            expected = *linked;
        }
    }
    if (!ours.held) ours = contentOf(produce(), false);
    return write(target, ours, look, expected, removedElsewhere);
}

std::optional<FileVersion> SharedFile::afterOwnLinks(FileVersion expected) const {
    // A second name changes the file's status-change time: each is taken from the version
    // found just before it was made, and gives the version found just after.
    for (const OwnLink& link : ownLinks_) {
        if (link.before != expected) return std::nullopt;
        expected = link.after;
    }
    return expected;
}

std::optional<FileSaveOutcome> SharedFile::write(const fs::path& target, const Content& ours, const FileLook& look,
                                                 const FileVersion& expected, bool removedElsewhere) {
    // Whatever made them so, bytes that do not parse never replace the file.
    if (!parsesAsJson(ours.bytes)) return refused("what it would write does not parse as JSON");
    sayOnceWhenHardLinked(target, look);
    std::string error;
    auto temporary = files_.writeTemporary(target, ours.bytes, kTemporaryMarker, error);
    if (!temporary) return failed(error);
    // Checked as late as can be: the file is left to whoever changed it since, and the
    // temporary discarded.
    if (files_.look(target).version != expected) return std::nullopt;
    // The version of the bytes written: the file's after the rename may already be another
    // program's, which the next save then reads.
    const FileVersion written = temporary->version;
    if (!files_.renameOver(*temporary, target, error)) return failed(error);
    known_ = {written, ours.digest};
    // The file holds the bytes, for this program and every other: the save is done, and
    // what may not outlast a crash is said, once until the folder is synced again.
    if (!error.empty() && !folderSyncSaid_) {
        reportDataProblem("Saved " + target.string() + ", but " + error + ": a crash may undo the save", category_);
    }
    folderSyncSaid_ = !error.empty();
    return savedAs(ours, removedElsewhere);
}

// The rename that saves the file leaves its other hard links with the old version.
void SharedFile::sayOnceWhenHardLinked(const fs::path& target, const FileLook& look) {
    const bool keptAsideHere = keptAside_ && isSameFile(look.version, keptAside_->version);
    const std::uint64_t ownLinks = keptAsideHere ? 2 : 1;
    if (hardLinksSaid_ || look.links <= ownLinks) return;
    hardLinksSaid_ = true;
    reportDataProblem(target.string() +
                          " has other hard links; saving replaces it with a file of its own, so they keep the old "
                          "version. Share it through a symbolic link instead",
                      category_);
}

}  // namespace quorvel
