/*
 * Adapts SharedFile to the LibraryFile interface for the prompt library. Reads go through
 * readAtStart, and copies and second names come back as path text. Each save is first checked for
 * still being current, then run by SharedFile::save, and its success is reported back to the save.
 */
#include "files/SharedLibraryFile.h"

#include <memory>

namespace quorvel {

SharedLibraryFile::SharedLibraryFile(FileSystem& files, std::filesystem::path file)
    : file_(files, std::move(file), LogCategory::prompt) {}

LibraryFile::Contents SharedLibraryFile::read() {
    SharedFile::Read read = file_.readAtStart();
    switch (read.state) {
        case SharedFile::Read::State::missing: return {};
        case SharedFile::Read::State::unreadable: return {Contents::State::unreadable, {}, {}, std::move(read.error)};
        case SharedFile::Read::State::read: break;
    }
    // The read bytes move into a shared, immutable string, and the contents get its text along
    // with the owning pointer.
    auto held = std::make_shared<const std::string>(std::move(read.bytes));
    return {Contents::State::read, *held, held, {}};
}

std::optional<std::string> SharedLibraryFile::keepCopy(std::string_view bytes, std::string_view purpose,
                                                       std::string& error) {
    const auto copy = file_.keepCopy(bytes, purpose, error);
    if (!copy) return std::nullopt;
    return copy->string();
}

std::optional<std::string> SharedLibraryFile::keepAside(std::string& error) {
    const auto aside = file_.keepAside(error);
    if (!aside) return std::nullopt;
    return aside->string();
}

FileSaveOutcome SharedLibraryFile::carryOut(const Save& save) {
    using State = FileSaveOutcome::State;
    // A save that is no longer current ends as superseded, without looking at the file; produce
    // and merge are not called.
    if (!save.current()) return FileSaveOutcome::endedAs(State::superseded);
    const FileSaveOutcome outcome = file_.save(save.produce, save.merge);
    // Only written and merged outcomes are reported to the save, together with whether another
    // program's version was merged; any other outcome is only returned.
    if (outcome.state == State::written || outcome.state == State::merged) save.written(outcome.state == State::merged);
    return outcome;
}

}  // namespace quorvel
