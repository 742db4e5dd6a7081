#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LogService.h"
#include "platform/FileSystem.h"
#include "platform/SharedFileSave.h"

namespace quorvel {

// A file of the user's that other programs may change too (a sync tool, an editor, another
// Quorvel through a symbolic link), and the rule by which it is saved without losing what
// they wrote. Used from one thread at a time.
//
// A save replaces the file's final target (a symbolic link is written through, never
// replaced) by a temporary file "<final target>.saving-XXXXXX", which it holds while it
// writes it, renamed over it. It never writes over a version of the file other than the one
// it has just looked at. A version (device, inode, size, modification and status-change
// time) other than the one known here is read: the bytes known here, or those about to be
// saved, are no change (a touch, a copy with the same bytes); other bytes are another
// program's, which the caller merges. A second name made here for the file is no change
// either. Bytes are compared by their digest: no copy of the file is kept. The files are
// JSON text: a save never writes bytes that do not parse as JSON.
class SharedFile {
public:
    SharedFile(FileSystem& files, std::filesystem::path file, LogCategory category);

    const std::filesystem::path& path() const { return file_; }

    struct Read {
        enum class State { missing, read, unreadable };
        State state = State::missing;
        std::string bytes;
        std::string error;  // when unreadable: why
    };
    // At start only: removes the temporary files an interrupted save left beside the final
    // target (those no program holds), unless the file is read-only; then reads the file.
    // A file that does not parse as JSON and is still changing (another program still
    // writing it) is waited for as a save waits for such a version (RetryDelay), twice at
    // most, and read again; the caller decides about what is read in the end. What it read,
    // or no file when there was none or it could not be read, is the version known here,
    // unless the caller leaves it to its writer.
    Read readAtStart();
    // The file as read at start cannot be read yet (as while another program still writes
    // it): it is no version known here, so the first save reads it again and gives it to its
    // merge as another program's version, to be left to its writer until it can be read
    // (see unparsedVersion). Before any save.
    void leaveToItsWriter() { known_ = {}; }

    // Whether the file (its final target) or that file's folder is read-only now.
    bool isReadOnly() const;

    using Producer = std::function<std::string()>;
    // Given another program's bytes, its own to keep or drop.
    using Merger = std::function<MergeDecision(std::string theirs)>;
    // One save: `produce` gives this program's content, `merge` what to write over another
    // program's bytes (see MergeDecision); neither is called after it returns.
    // - The file or its folder read-only: readOnly, nothing written.
    // - A symbolic link into a folder that does not exist (a share not mounted), a file that
    //   is no regular file (a folder, a FIFO, a device, a loop of links) or cannot be read:
    //   refused, left as it is; the next save looks again.
    // - The file removed by another program: this program's content written, removedElsewhere;
    //   removed after this save merged another version, the merge is what is written (merged).
    // - The file holding the produced bytes: nothing written, its version known here.
    // A file changed again while it is read and written is looked at again, a few times.
    FileSaveOutcome save(const Producer& produce, const Merger& merge);

    // Copies `bytes` to a new file "<file>.<purpose>-<local time>" beside the file, never
    // over another one; its path, or none with the reason in `error`.
    std::optional<std::filesystem::path> keepCopy(std::string_view bytes, std::string_view purpose, std::string& error);
    // Gives the file itself a second name "<final target>.unreadable-<local time>", never over
    // another file, so that a program still writing into it writes into what is kept; its
    // path, or none with the reason in `error`. A file given a second name here already,
    // and not replaced since, keeps that one.
    std::optional<std::filesystem::path> keepAside(std::string& error);

private:
    // The file as last read or written here.
    struct Known {
        FileVersion version;
        std::optional<ContentDigest> digest;  // none when there was no file
    };
    // What a save is to write, and its digest; the bytes are let go while another
    // version of the file is read.
    struct Content {
        std::string bytes;
        std::optional<ContentDigest> digest;
        bool merged = false;  // another program's version merged with this program's content
        bool held = true;
        void letGo() {
            std::string().swap(bytes);
            held = false;
        }
    };
    // The second name last given to the file here.
    struct KeptAside {
        FileVersion version;
        std::filesystem::path path;
    };
    // The file's version just before a second name was made for it here, and just after.
    struct OwnLink {
        FileVersion before;
        FileVersion after;
    };

    FileRead readOnceWritten();
    Content contentOf(std::string bytes, bool merged) const;
    static FileSaveOutcome savedAs(const Content& ours, bool removedElsewhere);
    std::optional<std::string> whyNotSaved(const std::filesystem::path& target) const;
    // Looks at the file once and saves `ours` over what it finds; none when the file
    // changed meanwhile and is to be looked at again.
    std::optional<FileSaveOutcome> saveOnce(const std::filesystem::path& target, const Producer& produce, Content& ours,
                                            const Merger& merge, std::optional<std::string>& keptAside);
    // The version `expected` has once the second names made here during the merge are
    // counted; none when another program changed the file meanwhile.
    std::optional<FileVersion> afterOwnLinks(FileVersion expected) const;
    // Whether the file at `name` holds the bytes last read here.
    bool namesTheBytesRead(const std::filesystem::path& name);
    std::optional<FileSaveOutcome> write(const std::filesystem::path& target, const Content& ours, const FileLook& look,
                                         const FileVersion& expected, bool removedElsewhere);
    void sayOnceWhenHardLinked(const std::filesystem::path& target, const FileLook& look);

    FileSystem& files_;
    const std::filesystem::path file_;
    const LogCategory category_;
    Known known_;
    // The digest of the bytes last read here, at start or for a merge: a second name made
    // for the file is this program's own only while it names them.
    std::optional<ContentDigest> lastRead_;
    std::optional<KeptAside> keptAside_;
    // Second names made here since the last merge began.
    std::vector<OwnLink> ownLinks_;
    bool hardLinksSaid_ = false;
    // A folder that could not be synced after the last save was said to be so.
    bool folderSyncSaid_ = false;
};

// What a save does with another program's version that cannot be parsed yet, as while its
// writer is still writing it: leaves it to its writer, to be read again at the next try;
// at quit, keeps it aside and writes this program's content, `ours()`, in its place.
MergeDecision unparsedVersion(bool atQuit, const SharedFile::Producer& ours);

}  // namespace quorvel
