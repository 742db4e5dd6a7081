#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/LifetimeGuard.h"
#include "files/SaveNotices.h"
#include "library/LibrarySaves.h"
#include "library/PaletteSortMode.h"
#include "library/PlacementMode.h"
#include "library/Prompt.h"
#include "library/StoredLibrary.h"
#include "platform/LibraryFile.h"
#include "platform/Preferences.h"
#include "platform/UuidSource.h"

namespace quorvel {

// What the store keeps of its own choices between runs.
struct PromptPreferences {
    PlacementMode placement = PlacementMode::cursor;
    std::string appIdentifier;
    PaletteSortMode paletteSortMode = PaletteSortMode::smart;
};

// How a save of the library ended.
using SaveOutcome = FileSaveOutcome::State;

// Reads and writes the prompt library (in a file of its own, see LibraryFile), its
// category names and the store's preferences (in the preferences database). Main thread only.
//
// Nothing stored is lost: stored library data that cannot be read whole is kept aside
// (the file itself, under a second name) before anything can replace it; where that
// cannot be done, the library is not saved in this run. A library file none of which can
// be read is never written over while another program may yet finish it: it is left to
// its writer, as when a save finds it so (see LibrarySaves). A library stored by earlier
// versions in the preferences moves into the file; its preferences entry is removed once
// the file has been written. An entry that is not data read exactly stays where it is,
// and the preferences are copied as read. A library file that another program changed
// since it was read or written here is merged with the library saved (see LibrarySaves).
class PromptPersistenceService {
public:
    // Where earlier versions kept the library: compact JSON bytes in the preferences.
    static constexpr std::string_view promptsKey = "com.quorvel.prompts";
    static constexpr std::string_view categoriesKey = "com.quorvel.prompts.categories";
    static constexpr std::string_view defaultsVersionKey = "com.quorvel.prompts.defaultsVersion";
    static constexpr std::string_view defaultPlacementKey = "com.quorvel.preferences.defaultPlacement";
    static constexpr std::string_view lastAppKey = "com.quorvel.preferences.lastApp";
    static constexpr std::string_view paletteSortModeKey = "com.quorvel.preferences.paletteSortMode";

    PromptPersistenceService(Preferences& preferences, LibraryFile& libraryFile, UuidSource& uuids);

    // Queues a write of the list as compact JSON; the list is encoded and written away
    // from the main thread, after the writes queued before, and is not to change (see
    // Published::snapshot). A prompt that could not be read back (a date that is not a
    // finite number, an id that is no UUID) is left out and reported. `tag` comes back
    // with a merge of another program's version (see MergedSave). While the file another
    // program changed cannot be parsed, it is left to its writer, unless `atQuit`: then it
    // is kept aside and this run's library saved in its place. Every problem is reported;
    // `done` is told on the main loop how the save ended. A save queued before a merge was
    // taken is dropped (superseded).
    void savePrompts(std::shared_ptr<const std::vector<Prompt>> prompts, std::function<void(SaveOutcome)> done = {},
                     std::uint64_t tag = 0, bool atQuit = false);
    // As above, for a copy of `prompts`.
    void savePrompts(const std::vector<Prompt>& prompts, std::function<void(SaveOutcome)> done = {});
    // Blocks until every queued write has ended: how the last save ended.
    // A library moving out of the preferences leaves them then, without waiting for the
    // write's completion on the main loop (at quit it never runs).
    SaveOutcome waitForWrites();
    // Says that the program quits with changes to prompts the library file does not hold,
    // the last save having ended as `last`.
    void reportNotSavedAtQuit(SaveOutcome last) const;
    // The library a save merged with another program's version, once: the library in
    // memory is to take it. Saves queued from now on are current again.
    std::shared_ptr<MergedSave> takeUnpublishedMerge();
    // Reports prompts changed here while another program changed them too, and prompts it
    // deleted that were used here, and keeps what the report holds aside (see reportMerge).
    void reportMerge(const MergeReport& report);
    // This run's library at start: where the library file could not be read yet (another
    // program may still be writing it), the merge with it, once it can be read, starts
    // from this library, as from one last read or saved, so that the file's prompts
    // replace it but for what is changed here meanwhile. Before any save is queued.
    void startedWith(const std::vector<Prompt>& library);
    // False when stored data could not be read or kept aside: saving would lose it.
    bool canSave() const { return canSave_; }
    // Whether the library was read from the library file (rather than started afresh or
    // moved from the preferences).
    bool loadedFromFile() const { return loadedFromFile_; }

    // The stored list; empty when nothing is stored or none of it can be read. Prompts
    // that can be read are kept, the others set aside and reported. A later prompt with
    // the id of an earlier one gets a new id. A list whose display orders are all 0 is
    // renumbered 0, 1, 2, ... and saved.
    std::vector<Prompt> loadPrompts();

    void savePreferences(PlacementMode selectedPlacement, const std::string& currentAppIdentifier,
                         PaletteSortMode paletteSortMode);
    // Unknown or absent values give the defaults: cursor, "", smart.
    PromptPreferences loadPreferences() const;

    void saveCategories(const std::vector<std::string>& categories);
    // The stored names in order; "Personal", "Work" when none are stored.
    std::vector<std::string> loadCategories() const;

    // The version of the built-in set last installed into the stored library; none when none is stored.
    std::optional<std::int64_t> defaultsVersion() const;
    void saveDefaultsVersion(std::int64_t version);

private:
    std::optional<std::vector<Prompt>> loadFromPreferences();
    // Where stored bytes were read from: the library file, or the preferences entry of earlier versions.
    enum class Source { file, preferences };
    // The prompts of stored bytes, or none when nothing could be read: the library file
    // is then left to its writer, a preferences entry kept aside; `ifUnreadable` says what
    // happens next, for messages.
    std::optional<std::vector<Prompt>> readLibrary(std::string_view bytes, Source source,
                                                   std::string_view ifUnreadable);
    // The library file read at start cannot be read (`problem`): it is left as it is, as
    // one another program is still writing, until a save finds it can be read (see
    // LibrarySaves), or it is kept aside at quit.
    void leaveFileToItsWriter(const std::string& problem);
    // "at <file>" or "in the preferences (<key>)", for messages.
    std::string whereStored(Source source) const;
    // Keeps the stored data aside, before anything can replace it; says where, for messages.
    std::string keepAside(std::string_view bytes, Source source);
    // Gives duplicate ids new ones and renumbers a list whose display orders are all 0;
    // true when it renumbered.
    static bool finishLoading(std::vector<Prompt>& prompts, UuidSource& uuids);
    // Copies the whole preferences as they were read; says where, for messages.
    std::string keepPreferencesCopy();
    void saveEnded(const LibrarySaves::Ended& ended);
    // Removes the preferences entry of a library moving out of them once it is in the file.
    void finishMoveFromPreferences();

    Preferences& preferences_;
    LibraryFile& libraryFile_;
    UuidSource& uuids_;
    bool canSave_ = true;
    bool loadedFromFile_ = false;
    // The library file read at start could not be read, and was left to its writer.
    bool leftToItsWriter_ = false;
    bool copyFailed_ = false;
    // What was said of saves not carried out: the file is read-only; another program's
    // version of it cannot be parsed yet; saves are refused.
    SaveNotices notices_;
    // A save was asked for that canSave_ refused.
    bool saveRefused_ = false;
    LibrarySaves saves_;
    // Where a library read from the preferences stands: its entry goes once a write of
    // the file has been queued and has succeeded.
    enum class MoveFromPreferences { none, awaitingWrite, writeQueued };
    MoveFromPreferences move_ = MoveFromPreferences::none;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
