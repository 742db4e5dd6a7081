#include "SharedFile.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>

#include "ConfigurationFolder.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Temporary files of a save are named "<final target>.saving-XXXXXX" beside it.
constexpr const char* kTemporaryMarker = ".saving-";
// Looks at the file a save takes before it gives up until the next save, while another
// program goes on changing the file.
constexpr int kLooksPerSave = 4;

using State = FileSaveOutcome::State;

FileSaveOutcome refused(std::string reason) { return FileSaveOutcome::endedAs(State::refused, std::move(reason)); }

FileSaveOutcome failed(std::string reason) { return FileSaveOutcome::endedAs(State::failed, std::move(reason)); }

// The file's version once a second name was made for it here, which changes its
// status-change time and nothing else; none when another program changed it meanwhile.
std::optional<FileVersion> versionAfterLink(const fs::path& target, const FileVersion& before) {
    const FileVersion now = currentVersion(target);
    FileVersion unlinked = now;
    unlinked.statusChangedSeconds = before.statusChangedSeconds;
    unlinked.statusChangedNanoseconds = before.statusChangedNanoseconds;
    if (unlinked != before) return std::nullopt;
    return now;
}

bool isSameFile(const FileVersion& one, const FileVersion& other) {
    return one.exists && other.exists && one.device == other.device && one.inode == other.inode;
}

}  // namespace

SharedFile::SharedFile(fs::path file, LogCategory category) : file_(std::move(file)), category_(category) {}

SharedFile::Read SharedFile::readAtStart() {
    if (!isReadOnly()) removeStaleTemporaries(finalTarget(file_), kTemporaryMarker);
    Read read;
    bool missing = false;
    FileVersion version;
    read.error = readWholeFile(file_, read.bytes, missing, version);
    known_ = {};
    if (missing) {
        read.error.clear();
    } else if (!read.error.empty()) {
        read.state = Read::State::unreadable;
        read.bytes.clear();
    } else {
        read.state = Read::State::read;
        known_ = {version, digestOf(read.bytes)};
    }
    return read;
}

bool SharedFile::isReadOnly() const {
    const fs::path target = finalTarget(file_);
    // A missing file or folder is not read-only: it will be created.
    return isMarkedReadOnly(target) || isMarkedReadOnly(target.parent_path());
}

FileSaveOutcome SharedFile::save(const Producer& produce, const Merger& merge) {
    // The link's target changes when the user points the link elsewhere: look each time.
    const fs::path target = finalTarget(file_);
    if (isReadOnly()) return FileSaveOutcome::endedAs(State::readOnly);
    if (auto problem = whyNotSaved(target)) return refused(std::move(*problem));
    Content ours = contentOf(produce());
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

std::optional<fs::path> SharedFile::keepCopy(std::string_view bytes, std::string_view purpose,
                                             std::string& error) const {
    return writeAsideCopy(file_, bytes, purpose, error);
}

std::optional<fs::path> SharedFile::keepAside(std::string& error) {
    // Beside the file itself, where a second name for it can always be made.
    auto aside = linkAside(finalTarget(file_), error);
    if (aside) keptAside_ = currentVersion(*aside);
    return aside;
}

SharedFile::Digest SharedFile::digestOf(std::string_view bytes) {
    Digest digest{};
    ::EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, ::EVP_sha256(), nullptr);
    return digest;
}

SharedFile::Content SharedFile::contentOf(std::string bytes) {
    const Digest digest = digestOf(bytes);
    return {std::move(bytes), digest};
}

SharedFile::Look SharedFile::lookAt(const fs::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        // A part of the path that is no folder means no file either.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return {{}, 0, std::strerror(errno)};
    }
    if (!S_ISREG(info.st_mode)) return {{}, 0, "not a regular file"};
    return {versionOf(info), static_cast<std::uint64_t>(info.st_nlink), {}};
}

std::optional<std::string> SharedFile::whyNotSaved(const fs::path& target) const {
    // Saving would create the missing folders: never through a link, into a share not mounted.
    std::error_code error;
    if (target != file_ && !fs::exists(target.parent_path(), error)) {
        return "a symbolic link into " + target.parent_path().string() + ", which does not exist";
    }
    std::string problem = lookAt(target).problem;
    if (problem.empty()) return std::nullopt;
    return problem;
}

std::optional<FileSaveOutcome> SharedFile::saveOnce(const fs::path& target, const Producer& produce, Content& ours,
                                                    const Merger& merge, std::optional<std::string>& keptAside) {
    const Look look = lookAt(target);
    if (!look.problem.empty()) return refused(look.problem);
    FileVersion expected = look.version;
    FileSaveOutcome outcome;
    if (expected == known_.version) {
        if (known_.digest == ours.digest) return outcome;
    } else if (!expected.exists) {
        outcome.removedElsewhere = known_.version.exists;
    } else {
        // One version of the file is held at a time: ours is made again where it is still needed.
        ours.letGo();
        std::string theirs;
        bool missing = false;
        if (const std::string error = readWholeFile(target, theirs, missing, expected); !error.empty()) {
            if (missing) return std::nullopt;
            return refused(error);
        }
        const Digest digest = digestOf(theirs);
        if (digest == ours.digest) {
            known_ = {expected, digest};
            return outcome;
        }
        if (digest != known_.digest) {
            MergeDecision decision = merge(std::move(theirs));
            if (decision.action == MergeDecision::Action::waitForWriter) {
                return FileSaveOutcome::endedAs(State::waitForWriter);
            }
            ours = contentOf(std::move(decision.bytes));
            if (decision.action == MergeDecision::Action::write) outcome.state = State::merged;
            if (decision.action == MergeDecision::Action::keepAsideAndWrite) {
                std::string error;
                const auto aside = keepAside(error);
                if (!aside) return refused("could not keep it aside: " + error);
                keptAside = aside->string();
                const auto linked = versionAfterLink(target, expected);
                if (!linked) return std::nullopt;
                expected = *linked;
            }
        }
    }
    if (!ours.held) ours = contentOf(produce());
    return write(target, ours, look, expected, outcome);
}

std::optional<FileSaveOutcome> SharedFile::write(const fs::path& target, const Content& ours, const Look& look,
                                                 const FileVersion& expected, FileSaveOutcome outcome) {
    sayOnceWhenHardLinked(target, look);
    const Replacement replacement = replaceFile(target, ours.bytes, kTemporaryMarker, expected);
    switch (replacement.outcome) {
        case Replacement::Outcome::targetChanged: return std::nullopt;
        case Replacement::Outcome::failed: return failed(replacement.error);
        case Replacement::Outcome::replaced: break;
    }
    known_ = {replacement.version, ours.digest};
    return outcome;
}

// The rename that saves the file leaves its other hard links with the old version.
void SharedFile::sayOnceWhenHardLinked(const fs::path& target, const Look& look) {
    const std::uint64_t ownLinks = isSameFile(look.version, keptAside_) ? 2 : 1;
    if (hardLinksSaid_ || look.links <= ownLinks) return;
    hardLinksSaid_ = true;
    reportDataProblem(target.string() +
                          " has other hard links; saving replaces it with a file of its own, so they keep the old "
                          "version. Share it through a symbolic link instead",
                      category_);
}

}  // namespace quorvel
