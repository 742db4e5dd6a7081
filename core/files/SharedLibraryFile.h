#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/SharedFile.h"
#include "platform/FileSystem.h"
#include "platform/LibraryFile.h"

namespace quorvel {

// The prompt library's file, shared with other programs by the rule of SharedFile. How
// its saves are queued and where they run is left to the class that derives from it:
// it carries each one out with carryOut().
class SharedLibraryFile : public LibraryFile {
public:
    SharedLibraryFile(FileSystem& files, std::filesystem::path file);

    std::string location() const override { return file_.path().string(); }
    Contents read() override;
    void leaveToItsWriter() override { file_.leaveToItsWriter(); }
    bool isReadOnly() const override { return file_.isReadOnly(); }
    std::optional<std::string> keepCopy(std::string_view bytes, std::string_view purpose, std::string& error) override;
    std::optional<std::string> keepAside(std::string& error) override;

protected:
    // One save, on whichever thread saves run.
    FileSaveOutcome carryOut(const Save& save);

private:
    SharedFile file_;
};

}  // namespace quorvel
