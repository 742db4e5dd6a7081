#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "AtomicFile.h"
#include "foundation/LogService.h"
#include "platform/SharedFileSave.h"

namespace quorvel {

// A file of the user's that other programs may change too (a sync tool, an editor, another
// Quorvel through a symbolic link), and the rule by which it is saved without losing what
// they wrote. Used from one thread at a time.
//
// A save replaces the file's final target (a symbolic link is written through, never
// replaced) by a temporary file "<final target>.saving-XXXXXX", which it holds locked (flock)
// while it writes it, renamed over it. It never writes over a version of the file other than
// the one it has just looked at. A version (device, inode, size, modification and
// status-change time) other than the one known here is read: the bytes known here, or those
// about to be saved, are no change (a touch, a copy with the same bytes); other bytes are
// another program's, which the caller merges. Bytes are compared by their SHA-256 digest: no
// copy of the file is kept.
class SharedFile {
public:
    SharedFile(std::filesystem::path file, LogCategory category);

    const std::filesystem::path& path() const { return file_; }

    struct Read {
        enum class State { missing, read, unreadable };
        State state = State::missing;
        std::string bytes;
        std::string error;  // when unreadable: why
    };
    // At start only: removes the temporary files an interrupted save left beside the final
    // target (those no program holds locked), unless the file is read-only; then reads the
    // file. What it read, or no file when there was none or it could not be read, is the
    // version known here.
    Read readAtStart();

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
    // - The file removed by another program: this program's content written, removedElsewhere.
    // - The file holding the produced bytes: nothing written, its version known here.
    // A file changed again while it is read and written is looked at again, a few times.
    FileSaveOutcome save(const Producer& produce, const Merger& merge);

    // Copies `bytes` to a new file "<file>.<purpose>-<local time>" beside the file, never
    // over another one; its path, or none with the reason in `error`.
    std::optional<std::filesystem::path> keepCopy(std::string_view bytes, std::string_view purpose,
                                                  std::string& error) const;
    // Gives the file itself a second name "<final target>.unreadable-<local time>", never over
    // another file, so that a program still writing into it writes into what is kept; its
    // path, or none with the reason in `error`.
    std::optional<std::filesystem::path> keepAside(std::string& error);

private:
    using Digest = std::array<unsigned char, 32>;
    // The file as last read or written here.
    struct Known {
        FileVersion version;
        std::optional<Digest> digest;  // none when there was no file
    };
    // What a save is to write, and its digest; the bytes are let go while another
    // version of the file is read.
    struct Content {
        std::string bytes;
        Digest digest;
        bool held = true;
        void letGo() {
            std::string().swap(bytes);
            held = false;
        }
    };
    // What is at the final target at one look.
    struct Look {
        FileVersion version;  // one that does not exist when there is no file
        std::uint64_t links = 0;
        std::string problem;  // when it cannot be saved over: why
    };

    static Digest digestOf(std::string_view bytes);
    static Content contentOf(std::string bytes);
    static Look lookAt(const std::filesystem::path& target);
    std::optional<std::string> whyNotSaved(const std::filesystem::path& target) const;
    // Looks at the file once and saves `ours` over what it finds; none when the file
    // changed meanwhile and is to be looked at again.
    std::optional<FileSaveOutcome> saveOnce(const std::filesystem::path& target, const Producer& produce,
                                            Content& ours, const Merger& merge, std::optional<std::string>& keptAside);
    std::optional<FileSaveOutcome> write(const std::filesystem::path& target, const Content& ours, const Look& look,
                                         const FileVersion& expected, FileSaveOutcome outcome);
    void sayOnceWhenHardLinked(const std::filesystem::path& target, const Look& look);

    const std::filesystem::path file_;
    const LogCategory category_;
    Known known_;
    // The file last given a second name here, which is no other program's hard link.
    FileVersion keptAside_;
    bool hardLinksSaid_ = false;
};

}  // namespace quorvel
