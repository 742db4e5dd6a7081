#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/SaveNotices.h"
#include "library/LibraryMerge.h"
#include "library/StoredLibrary.h"
#include "platform/LibraryFile.h"

namespace quorvel {

// What the user is told about the library file: each problem logged and printed as one
// line on standard error.

// "Another program changed the prompt library at <location> since ...", to begin a message.
std::string changedElsewhereAt(const std::string& location);

// The stored form of `prompts`, each prompt left out of it reported.
std::string encodedReporting(const std::vector<Prompt>& prompts, const std::string& location);
std::string encodedReporting(const std::vector<const Prompt*>& prompts, const std::string& location);

// Keeps what a merge reports beside the library, in one small library file: the other
// program's versions of the prompts in conflict and this run's versions of the prompts
// it deleted (see MergeReport); says which prompts, what of theirs was overruled and where.
void reportMerge(LibraryFile& file, const MergeReport& report);

// Reports what could not be read of a library (`where`) that could be read in part;
// `keepAside` keeps it aside and says where.
void reportUnreadPrompts(const DecodedLibrary& decoded, const std::string& where,
                         const std::function<std::string()>& keepAside);

// Keeps stored bytes that could not be read aside, from any thread: the library file
// itself under a second name when they are its, else a copy of `bytes`. Says where, for
// messages; `kept` says whether it was kept.
std::string keepAsideMessage(LibraryFile& file, std::string_view bytes, bool fromTheFile, bool& kept);

// Reports a save that ended otherwise than written: said once until a save is written
// again, but a failure, said each time. `problem` is why another program's version was left.
void reportUnsaved(SaveNotices& notices, const FileSaveOutcome& outcome, const std::string& problem,
                   const std::string& location);

}  // namespace quorvel
