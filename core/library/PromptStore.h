#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/Debouncer.h"
#include "common/LifetimeGuard.h"
#include "common/Published.h"
#include "common/Signal.h"
#include "files/SaveRetry.h"
#include "library/BuiltInPrompts.h"
#include "library/CategoryManager.h"
#include "library/Enhancement.h"
#include "library/PaletteSortMode.h"
#include "library/PlacementMode.h"
#include "library/Prompt.h"
#include "library/PromptPersistenceService.h"
#include "library/PromptSearchService.h"
#include "library/PromptValidationService.h"
#include "platform/Clock.h"
#include "platform/LibraryFile.h"
#include "platform/MainLoop.h"
#include "platform/Preferences.h"
#include "platform/UuidSource.h"

namespace quorvel {

// What became of an addPrompt or updatePrompt, so that an editor can stay open with the
// user's text and show why it was refused.
struct PromptChangeResult {
    enum class Outcome {
        accepted,
        invalid,      // `errors` says why
        duplicateId,  // add: a prompt with this id is already in the library
        notFound,     // update: no prompt with this id
    };

    Outcome outcome = Outcome::accepted;
    std::vector<ValidationError> errors;

    bool accepted() const { return outcome == Outcome::accepted; }
};

// The prompt library while the program runs: the one object every view and service reads
// and changes prompts through. Loads the library when built, installs or upgrades the
// built-in prompts, and saves the whole library half a second after its last change. A
// save that fails, or finds the file read-only, is tried again (see SaveRetry). Where another program changed
// the library file, its changes and this run's are merged, shown and saved. The store's
// preferences (placement, application, sort mode, categories) that another program
// changed are read again and published, and not written back. Main thread only.
class PromptStore {
public:
    static constexpr std::int64_t kDefaultsVersion = BuiltInPrompts::version;
    static constexpr Milliseconds kSaveDelay{500};

    PromptStore(MainLoop& loop, const Clock& clock, UuidSource& uuids, Preferences& preferences,
                LibraryFile& libraryFile, BuiltInPrompts& builtInPrompts);
    ~PromptStore();
    PromptStore(const PromptStore&) = delete;
    PromptStore& operator=(const PromptStore&) = delete;

    // Announced before any published field below changes.
    Signal<> objectWillChange;
    // The library in library order, archived prompts included. Views may assign it; every
    // change is saved by the debounced save.
    Published<std::vector<Prompt>> prompts;
    Published<std::string> searchText;
    Published<PlacementMode> selectedPlacement;
    // The application whose per-application enhancement insertion uses.
    Published<std::string> currentAppIdentifier;
    Published<PaletteSortMode> paletteSortMode;

    PromptSearchService& searchService() { return searchService_; }
    PromptPersistenceService& persistenceService() { return persistenceService_; }
    const PromptValidationService& validationService() const { return validationService_; }
    // Created, and the stored category list loaded, on first use.
    CategoryManager& categoryManager();

    // The palette's list for the current search text and sort mode; computed on every
    // call. It points into `prompts`: valid until the next change of the library.
    PromptRefs filteredPrompts() const;

    // Validates, sanitizes and appends the prompt with the next display order.
    PromptChangeResult addPrompt(const Prompt& prompt);
    // Validates, sanitizes and replaces the first prompt with the same id, every field; the
    // stored members this version does not model stay (see Prompt::keepUnknownMembersOf).
    PromptChangeResult updatePrompt(const Prompt& prompt);
    // Removes every prompt with this prompt's id.
    void deletePrompt(const Prompt& prompt);
    // Adds a fresh, unused copy titled "<title> Copy" without quick slot. Its enhancements are
    // copied whole, but not the members of the prompt itself that this version does not model:
    // they may be about the original alone (another tool's record of it, say).
    PromptChangeResult duplicatePrompt(const Prompt& prompt);
    // One more use of the first prompt with this id, now. A paste counts its use once it is
    // done: where a merge of another program's version deleted the prompt meanwhile, the
    // prompt as pasted is kept aside with the use, as the merge keeps one used before.
    void recordUsage(const Prompt& prompt);
    void clearQuickSlots();
    // The prompt's enhancement for the current application, else its default one.
    Enhancement effectiveEnhancement(const Prompt& prompt) const;

    void loadPreferences();
    // Writes nothing while the store takes preferences another program changed: they are stored already.
    void savePreferences();

    // Removes the category and leaves its prompts without one.
    void removeCategory(const std::string& name);
    // Renames the category and files its prompts under the (trimmed) new name; false when
    // the category manager refused the rename (nothing changed then).
    bool renameCategory(const std::string& oldName, const std::string& newName);
    void archivePrompts(const std::set<std::string>& promptIds);
    void unarchivePrompts(const std::set<std::string>& promptIds);

    // The built-in prompts and default categories instead of the whole library.
    void resetToDefaultPrompts();
    void forceReloadDefaults();
    void clearAllPrompts();

    // Saves the library at once; the debounced save of the change follows as usual.
    void saveNow();

    // Writes a pending debounced save (or a failed one) now and waits for the library's
    // writes to end; the composition root calls it at quit so that nothing edited in the
    // last half second is lost. A library file another program changed is merged; one
    // that still cannot be read is kept aside. False when the library on disk is not the
    // current one (and says so), unless the file is read-only.
    bool flushPendingSave();

private:
    // Rounds of merging and saving again at quit, for a file another program keeps changing.
    static constexpr int kSavesAtQuit = 3;

    // The last save, with merges, at quit: how it ended.
    SaveOutcome saveAtQuit();

    // Queues a write of the current list; a failed one is tried again later.
    void save();
    void saveEnded(std::uint64_t number, SaveOutcome outcome);
    // Takes the library a save merged with another program's version of the file, which
    // every view then shows; true when changes made here meanwhile are still to be saved.
    bool takeMerge();
    // Saves the prompts and the built-in set's version in the same turn of the main loop,
    // so they reach storage together.
    void saveWithDefaultsVersion();
    void installBuiltInPrompts();
    void upgradeBuiltInPrompts();
    void replaceWithBuiltInPrompts(bool forced);
    void setArchived(const std::set<std::string>& promptIds, bool archived);
    // One announced change of the list for the whole batch; none for an empty one.
    void changeEach(const std::vector<std::size_t>& positions, const std::function<void(Prompt&)>& change);
    std::optional<std::size_t> indexOf(const std::string& promptId) const;
    // Notes those of `ids` the library no longer holds: a merge deleted them.
    void noteDeletedThere(const std::vector<std::string>& ids);
    // Publishes again those of the store's preferences another program changed (`keys`).
    void readPreferencesAgain(const std::set<std::string>& keys);

    const Clock& clock_;
    UuidSource& uuids_;
    BuiltInPrompts& builtInPrompts_;
    PromptSearchService searchService_;
    PromptPersistenceService persistenceService_;
    PromptValidationService validationService_;
    std::unique_ptr<CategoryManager> categoryManager_;
    MainLoop& loop_;
    Debouncer saveDebouncer_;
    Connection saveOnChange_;
    std::uint64_t savesQueued_ = 0;
    // Changes of the library so far: tells a merge whether the library changed since its save.
    std::uint64_t changes_ = 0;
    SaveRetry retry_;
    // The prompts merges of another program's version deleted this run, by id, for a use of
    // one still under way when the merge landed.
    std::unordered_set<std::string> deletedThere_;
    bool quitting_ = false;
    Connection preferencesChangedElsewhere_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
