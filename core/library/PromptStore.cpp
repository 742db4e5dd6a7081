/*
 * Keeps the prompt library in one published list, and every edit goes through that list. The
 * constructor loads prompts and preferences and installs or upgrades the built-in prompts
 * according to the stored defaults version. It then connects a handler that counts each change in
 * changes_ and restarts the debounced save. Edits validate through the validation service and
 * apply in one modify call, so observers see one change and one save follows. Each save carries a
 * number and a change tag: saveEnded lets only the latest save decide whether to retry, and
 * takeMerge folds in a library another program wrote. saveAtQuit drains all of this in a bounded
 * number of rounds.
 */
#include "library/PromptStore.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "common/UnicodeText.h"
#include "foundation/AnalyticsService.h"
#include "foundation/LogService.h"

namespace quorvel {
namespace {

// Every log line this store writes goes under the prompt category.
constexpr LogCategory kLogCategory = LogCategory::prompt;

// Adds one unless the value is already the largest int64, so display orders stop at the maximum
// instead of overflowing: 5 becomes 6, the maximum stays the maximum.
std::int64_t saturatingIncrement(std::int64_t value) {
    return value < std::numeric_limits<std::int64_t>::max() ? value + 1 : value;
}

// The built-in set's version as decimal text, used only in log messages.
std::string versionText() { return std::to_string(PromptStore::kDefaultsVersion); }

}  // namespace

PromptStore::PromptStore(MainLoop& loop, const Clock& clock, UuidSource& uuids, Preferences& preferences,
                         LibraryFile& libraryFile, BuiltInPrompts& builtInPrompts)
    : prompts(objectWillChange),
      searchText(objectWillChange),
      selectedPlacement(objectWillChange, PlacementMode::cursor),
      currentAppIdentifier(objectWillChange),
      paletteSortMode(objectWillChange, PaletteSortMode::smart),
      clock_(clock),
      uuids_(uuids),
      builtInPrompts_(builtInPrompts),
      searchService_(clock, preferences),
      persistenceService_(preferences, libraryFile, uuids),
      loop_(loop),
      saveDebouncer_(loop, kSaveDelay, [this] { save(); }),
      retry_(loop, [this] { save(); }) {
    // Loading happens before the change handler below is connected, so loading prompts and
    // installing or upgrading built-ins neither count in changes_ nor restart the debouncer.
    logDebug("Initializing store...", kLogCategory);
    prompts.set(persistenceService_.loadPrompts());
    loadPreferences();
    // The connection lives in a member, so the callback stops when the store is destroyed; only
    // the keys another program changed are read again.
    preferencesChangedElsewhere_ =
        preferences.changedElsewhere.connect([this](const std::set<std::string>& keys) { readPreferencesAgain(keys); });

    // Read once, before any install or upgrade writes a new version, so the closing log reports
    // the version found at start.
    const std::optional<std::int64_t> storedVersion = persistenceService_.defaultsVersion();
    // An empty library gets the built-in prompts, and the current defaults version is saved with
    // them.
    if (prompts.get().empty()) {
        logInfo("No prompts found, loading defaults v" + versionText() + "...", kLogCategory);
        installBuiltInPrompts();
    } else if (!storedVersion && persistenceService_.loadedFromFile()) {
        // The library file is this version's own: its built-in prompts are as current as
        // it is, and those the user deleted stay deleted.
        persistenceService_.saveDefaultsVersion(kDefaultsVersion);
    } else if (storedVersion.value_or(0) < kDefaultsVersion) {
        // An absent version counts as 0, so a non-empty library with no stored version that did
        // not come from the file is upgraded. For example, stored 2 and kDefaultsVersion 3 adds
        // the missing built-ins.
        const std::int64_t from = storedVersion.value_or(0);
        logInfo("Auto-upgrading prompts from v" + std::to_string(from) + " to v" + versionText(), kLogCategory);
        upgradeBuiltInPrompts();
        AnalyticsService::shared().track(AnalyticsEvent::promptsAutoUpgraded,
                                         {{"from_version", from}, {"to_version", kDefaultsVersion}});
    }

    // Every change restarts the wait; the first save also runs half a second after start-up.
    saveOnChange_ = prompts.changed.connect([this](const std::vector<Prompt>&) {
        // Each published change of the list bumps changes_; takeMerge compares it with the tag a
        // save carried to tell whether the library moved on since.
        ++changes_;
        saveDebouncer_.trigger();
    });
    saveDebouncer_.trigger();

    // value_or(0) logs the version found at start, 0 when none was stored, not the one just
    // written.
    logSuccess("Store initialized with " + std::to_string(prompts.get().size()) + " prompts (defaults v" +
                   std::to_string(storedVersion.value_or(0)) + ")",
               kLogCategory);
}

PromptStore::~PromptStore() = default;

// Built lazily; until then readPreferencesAgain skips the categories key, because creation loads
// the stored list anyway.
CategoryManager& PromptStore::categoryManager() {
    if (!categoryManager_)
        categoryManager_ = std::make_unique<CategoryManager>(persistenceService_, validationService_);
    return *categoryManager_;
}

// Recomputed on every call from the three published values; nothing is cached, so the result
// reflects the latest search text and sort mode.
PromptRefs PromptStore::filteredPrompts() const {
    return searchService_.filterPrompts(prompts.get(), searchText.get(), paletteSortMode.get());
}

PromptChangeResult PromptStore::addPrompt(const Prompt& prompt) {
    // Validation runs on the prompt as given, before sanitizing, so its errors describe what the
    // user typed.
    ValidationResult validation = validationService_.validatePrompt(prompt);
    if (!validation.isValid()) {
        logError("Cannot add prompt: " + validation.errors.front().description(), kLogCategory);
        return {PromptChangeResult::Outcome::invalid, std::move(validation.errors)};
    }
    // The duplicate check comes after validation: an invalid prompt whose id exists already
    // reports invalid, not duplicateId.
    if (indexOf(prompt.id())) return {PromptChangeResult::Outcome::duplicateId, {}};

    Prompt added = validationService_.sanitizePrompt(prompt);
    const auto& current = prompts.get();
    // The display order is 0 for an empty library, else one above the highest present, not the
    // count. For example, orders 0, 3 and 7 give the new prompt 8.
    added.displayOrder = 0;
    if (!current.empty()) {
        const auto highest = std::max_element(current.begin(), current.end(), [](const Prompt& a, const Prompt& b) {
            return a.displayOrder < b.displayOrder;
        });
        added.displayOrder = saturatingIncrement(highest->displayOrder);
    }
    logInfo("Adding prompt: " + added.title, kLogCategory);
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptCreated, added.id());
    // One modify announces one change, which bumps changes_ and restarts the debounced save.
    prompts.modify([&](std::vector<Prompt>& list) { list.push_back(std::move(added)); });
    return {};
}

PromptChangeResult PromptStore::updatePrompt(const Prompt& prompt) {
    // Lookup comes before validation, so an unknown prompt reports notFound even when it is also
    // invalid.
    const auto index = indexOf(prompt.id());
    if (!index) {
        logError("Cannot update prompt: not found", kLogCategory);
        return {PromptChangeResult::Outcome::notFound, {}};
    }
    ValidationResult validation = validationService_.validatePrompt(prompt);
    if (!validation.isValid()) {
        logError("Cannot update prompt: validation failed", kLogCategory);
        return {PromptChangeResult::Outcome::invalid, std::move(validation.errors)};
    }
    Prompt updated = validationService_.sanitizePrompt(prompt);
    // No caller can change what this version does not model: it stays as stored.
    updated.keepUnknownMembersOf(prompts.get()[*index]);
    logInfo("Updating prompt: " + updated.title, kLogCategory);
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptEdited, updated.id());
    // The slot keeps its position in the list, but every field comes from the caller, displayOrder
    // included.
    prompts.modify([&](std::vector<Prompt>& list) { list[*index] = std::move(updated); });
    return {};
}

void PromptStore::deletePrompt(const Prompt& prompt) {
    // A missing id only logs: nothing is announced, so no save is queued.
    if (!indexOf(prompt.id())) {
        logWarning("No prompt found to delete with ID: " + prompt.id(), kLogCategory);
        return;
    }
    prompts.modify([&](std::vector<Prompt>& list) {
        // erase_if removes every prompt with this id, not just the first one indexOf found.
        std::erase_if(list, [&](const Prompt& each) { return each.id() == prompt.id(); });
    });
    // Logs the caller's title, which may differ from the stored one.
    logInfo("Deleted prompt: " + prompt.title, kLogCategory);
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptDeleted, prompt.id());
}

PromptChangeResult PromptStore::duplicatePrompt(const Prompt& prompt) {
    const Date now = clock_.now();
    // The copy gets a fresh uuid and the current time for both date arguments. It is validated by
    // addPrompt, so " Copy" (five characters) can push a title over the maximum and make the copy
    // fail with titleTooLong.
    const Prompt copy(uuids_, uuids_.newUuid(), prompt.title + " Copy", prompt.content, prompt.tags, prompt.category,
                      prompt.defaultEnhancement, false, false, std::nullopt, now, now, 0, prompt.perAppEnhancements, 0);
    logInfo("Duplicating prompt: " + prompt.title + " -> " + copy.title, kLogCategory);
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptDuplicated, prompt.id());
    return addPrompt(copy);
}

void PromptStore::recordUsage(const Prompt& prompt) {
    // A prompt still in the library is changed in place through one modify.
    if (const auto index = indexOf(prompt.id())) {
        prompts.modify([&](std::vector<Prompt>& list) { list[*index].recordUsage(clock_); });
    } else if (deletedThere_.contains(prompt.id())) {
        Prompt used = prompt;
        used.recordUsage(clock_);
        MergeReport report;
        report.deleted.push_back(std::move(used));
        persistenceService_.reportMerge(report);
    } else {
        logWarning("Cannot record usage: prompt not found with ID " + prompt.id(), kLogCategory);
    }
}

void PromptStore::clearQuickSlots() {
    logInfo("Clearing all quick slot assignments", kLogCategory);
    // Indexes are collected first and changed in one batch, so clearing many slots announces one
    // change and queues one save.
    std::vector<std::size_t> slotted;
    const auto& list = prompts.get();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].quickSlot) continue;
        logDebug("Removing quick slot " + std::to_string(*list[i].quickSlot) + " from " + list[i].title, kLogCategory);
        slotted.push_back(i);
    }
    // Only the slot changes: the stored variables and their values stay as they are.
    changeEach(slotted, [](Prompt& prompt) { prompt.quickSlot = std::nullopt; });
    logInfo("Completed clearing all quick slot assignments", kLogCategory);
}

Enhancement PromptStore::effectiveEnhancement(const Prompt& prompt) const {
    const std::string& application = currentAppIdentifier.get();
    // The per-application table is consulted only when an application is set; an empty identifier
    // goes straight to the default enhancement.
    if (!application.empty()) {
        const auto found = prompt.perAppEnhancements.find(application);
        if (found != prompt.perAppEnhancements.end()) return found->second;
    }
    return prompt.defaultEnhancement;
}

// Each set may announce objectWillChange, so observers see the stored values once loading ends.
void PromptStore::loadPreferences() {
    auto stored = persistenceService_.loadPreferences();
    selectedPlacement.set(stored.placement);
    currentAppIdentifier.set(std::move(stored.appIdentifier));
    paletteSortMode.set(stored.paletteSortMode);
}

void PromptStore::savePreferences() {
    persistenceService_.savePreferences(selectedPlacement.get(), currentAppIdentifier.get(), paletteSortMode.get());
}

void PromptStore::readPreferencesAgain(const std::set<std::string>& keys) {
    // For example, keys holding only the last-application key reset currentAppIdentifier and leave
    // placement and sort mode as published.
    const auto changed = [&keys](std::string_view key) { return keys.contains(std::string(key)); };
    const PromptPreferences stored = persistenceService_.loadPreferences();
    // Observers that save the store's preferences meanwhile (the Organization tab does at each
    // sort-mode change) write none of the keys being read again.
    if (changed(PromptPersistenceService::defaultPlacementKey)) selectedPlacement.set(stored.placement);
    if (changed(PromptPersistenceService::lastAppKey)) currentAppIdentifier.set(stored.appIdentifier);
    if (changed(PromptPersistenceService::paletteSortModeKey)) paletteSortMode.set(stored.paletteSortMode);
    // Only a manager that already exists reloads categories; one created later loads the stored
    // list itself.
    if (categoryManager_ && changed(PromptPersistenceService::categoriesKey)) categoryManager_->readAgain();
}

void PromptStore::removeCategory(const std::string& name) {
    CategoryManager& categories = categoryManager();
    // When the manager refuses the removal, the prompts are left untouched.
    if (!categories.removeCategory(name)) return;
    // Ids are gathered before modify, because the manager moves prompts by id inside the single
    // change.
    std::set<std::string> ids;
    for (const Prompt& prompt : prompts.get()) {
        if (prompt.category == name) ids.insert(prompt.id());
    }
    int moved = 0;
    prompts.modify(
        [&](std::vector<Prompt>& list) { moved = categories.movePromptsToCategory(ids, std::nullopt, list); });
    logInfo("Moved " + std::to_string(moved) + " prompts from removed category '" + name + "' to uncategorized",
            kLogCategory);
}

bool PromptStore::renameCategory(const std::string& oldName, const std::string& newName) {
    if (!categoryManager().renameCategory(oldName, newName)) return false;
    // Prompts match the old name exactly, untrimmed, and receive the trimmed new one; for example,
    // "  Work " is stored as "Work".
    const std::string trimmed = trimmingWhitespaceAndNewlines(newName);
    std::vector<std::size_t> filed;
    for (std::size_t i = 0; i < prompts.get().size(); ++i) {
        if (prompts.get()[i].category == oldName) filed.push_back(i);
    }
    changeEach(filed, [&](Prompt& prompt) { prompt.category = trimmed; });
    return true;
}

void PromptStore::archivePrompts(const std::set<std::string>& promptIds) { setArchived(promptIds, true); }

void PromptStore::unarchivePrompts(const std::set<std::string>& promptIds) { setArchived(promptIds, false); }

void PromptStore::setArchived(const std::set<std::string>& promptIds, bool archived) {
    // All matching positions change in one batch, so archiving many prompts announces one change.
    changeEach(firstPositionsOf(promptIds, prompts.get()), [&](Prompt& prompt) { prompt.isArchived = archived; });
}

void PromptStore::changeEach(const std::vector<std::size_t>& positions, const std::function<void(Prompt&)>& change) {
    // An empty batch skips modify, so nothing is announced, counted or saved. Positions must index
    // the current list; every caller computes them from it just before.
    if (positions.empty()) return;
    prompts.modify([&](std::vector<Prompt>& list) {
        for (const std::size_t position : positions) change(list[position]);
    });
}

void PromptStore::resetToDefaultPrompts() { replaceWithBuiltInPrompts(false); }

void PromptStore::forceReloadDefaults() { replaceWithBuiltInPrompts(true); }

// Both modes replace the library and the categories alike; forced only changes the log wording and
// adds a flag to the analytics event.
void PromptStore::replaceWithBuiltInPrompts(bool forced) {
    if (forced) {
        logWarning("FORCE reloading defaults (bypassing version check)", kLogCategory);
        AnalyticsService::shared().track(AnalyticsEvent::promptsResetToDefault,
                                         {{"version", kDefaultsVersion}, {"forced", true}});
    } else {
        logWarning("Resetting prompts to defaults v" + versionText(), kLogCategory);
        AnalyticsService::shared().track(AnalyticsEvent::promptsResetToDefault, {{"version", kDefaultsVersion}});
    }
    // Setting the list triggers the debounced save as well; saveWithDefaultsVersion writes at once
    // and stores the version in the same turn.
    prompts.set(builtInPrompts_.prompts());
    categoryManager().resetToDefaults();
    saveWithDefaultsVersion();
    const std::string count = std::to_string(prompts.get().size());
    if (forced) {
        logSuccess("Force reloaded " + count + " default prompts (v" + versionText() + ")", kLogCategory);
    } else {
        logSuccess("Reset to " + count + " default prompts (v" + versionText() + ")", kLogCategory);
    }
}

void PromptStore::clearAllPrompts() {
    // The count is taken before the list is emptied, for the analytics event.
    const auto previousCount = static_cast<std::int64_t>(prompts.get().size());
    logWarning("Clearing all prompts", kLogCategory);
    AnalyticsService::shared().track(AnalyticsEvent::promptsClearedAll, {{"previous_count", previousCount}});
    prompts.set({});
    // Written at once rather than after the debounce delay, so a clear is stored even if the
    // program ends soon after.
    save();
    logSuccess("All prompts cleared", kLogCategory);
}

void PromptStore::saveNow() { save(); }

bool PromptStore::flushPendingSave() {
    const SaveOutcome last = saveAtQuit();
    // Only written or merged means the file holds the current library; any other outcome is
    // reported to persistence.
    const bool written = last == SaveOutcome::written || last == SaveOutcome::merged;
    if (!written) persistenceService_.reportNotSavedAtQuit(last);
    // A read-only library is left as it is, as the user made it.
    return written || last == SaveOutcome::readOnly;
}

SaveOutcome PromptStore::saveAtQuit() {
    // Set first, so every save queued from here on tells persistence it is a quit save.
    quitting_ = true;
    // A pending debounce or retry means unsaved changes: the delay is dropped and the save starts
    // now.
    if (saveDebouncer_.isPending() || retry_.isPending()) {
        saveDebouncer_.cancel();
        save();
    }
    // Each round ends with a save queued again, or with the answer.
    for (int round = 0; round < kSavesAtQuit; ++round) {
        // Each round waits for the writes in flight. A merge that left local changes unsaved
        // queues a save and starts the next round, so at most kSavesAtQuit rounds run.
        const SaveOutcome outcome = persistenceService_.waitForWrites();
        if (takeMerge()) {
            save();
            continue;
        }
        switch (outcome) {
            case SaveOutcome::written:
            case SaveOutcome::merged:
            // These outcomes are final: the file holds the library, or it cannot be written.
            case SaveOutcome::readOnly: return outcome;
            case SaveOutcome::superseded:
            // Superseded or waiting for a writer: a fresh save is queued below and the next round
            // waits for it.
            case SaveOutcome::waitForWriter: break;
            case SaveOutcome::refused:
            case SaveOutcome::failed:
                // The last write failed, and its retry may not be scheduled yet: one more try, now.
                if (!persistenceService_.canSave()) return outcome;
                break;
        }
        save();
    }
    // After the last round, whatever the final wait reports is the answer.
    return persistenceService_.waitForWrites();
}

void PromptStore::save() {
    // A new save replaces any scheduled retry, because it writes the newer list anyway.
    retry_.cancel();
    // The number identifies this save, so saveEnded can ignore results of saves overtaken by later
    // ones.
    const std::uint64_t number = ++savesQueued_;
    persistenceService_.savePrompts(
        prompts.snapshot(), lifetime_.guard([this, number](SaveOutcome outcome) { saveEnded(number, outcome); }),
        changes_, quitting_);
}

// Order matters: a merge is taken first, whatever the number, so another program's changes are
// never lost by an early return.
void PromptStore::saveEnded(std::uint64_t number, SaveOutcome outcome) {
    if (takeMerge()) {
        saveDebouncer_.cancel();
        save();
        return;
    }
    // A later save is on its way with a newer list: it decides what happens next.
    if (number != savesQueued_) return;
    // A superseded save is queued again at once rather than through the retry delay.
    if (outcome == SaveOutcome::superseded) {
        save();
        return;
    }
    // What stops every save (a library that could not be read, nor kept) is never tried again.
    if (!persistenceService_.canSave()) return;
    // Otherwise the retry decides from the outcome whether and when to save again.
    retry_.ended(outcome);
}

bool PromptStore::takeMerge() {
    const std::shared_ptr<MergedSave> merged = persistenceService_.takeUnpublishedMerge();
    if (!merged) return false;
    // The save carried changes_ as its tag. For example, a save tagged 4 followed by one edit
    // leaves changes_ at 5, so the merged result is applied over the edited list and must be saved
    // again.
    const bool changedSinceTheSave = merged->tag != changes_;
    std::vector<std::string> deletions;
    for (const MergeChange& change : merged->merged.changes) {
        // Changes the merge did not keep are deletions made by the other program.
        if (!change.merged) deletions.push_back(change.id);
    }
    if (!merged->merged.changes.empty()) {
        MergeReport report;
        if (changedSinceTheSave) {
            prompts.modify([&](std::vector<Prompt>& list) { report = applyMerge(list, std::move(merged->merged)); });
        } else {
            // Where the library is the very one saved, shared with the merge, it is let go, so
            // that the library is changed in place rather than copied. Another library (one
            // changed while the store was made) keeps it: the merge may be taken by id.
            if (merged->saved.get() == &prompts.get()) merged->saved.reset();
            prompts.modify([&](std::vector<Prompt>& list) {
                report = applyMergeToTheLibraryMerged(list, std::move(merged->merged));
            });
        }
        persistenceService_.reportMerge(report);
    }
    // Called after the merge is applied, so it checks the library as merged.
    noteDeletedThere(deletions);
    if (changedSinceTheSave) return true;
    // The file holds the merged library already: nothing is left to save.
    saveDebouncer_.cancel();
    return false;
}

void PromptStore::saveWithDefaultsVersion() {
    save();
    // The prompts are queued before the version, so the version never claims built-ins the saved
    // list lacks.
    persistenceService_.saveDefaultsVersion(kDefaultsVersion);
}

void PromptStore::installBuiltInPrompts() {
    prompts.set(builtInPrompts_.prompts());
    // Persistence learns of the starting list before the first save of it.
    persistenceService_.startedWith(prompts.get());
    saveWithDefaultsVersion();
}

void PromptStore::upgradeBuiltInPrompts() {
    // The library keeps everything it holds, in its order; built-in prompts it lacks (by
    // title) follow, in their own order, after its highest display order.
    const auto& current = prompts.get();
    // For example, display orders 0 and 4 give nextOrder 5, so two missing built-ins get 5 and 6.
    std::int64_t nextOrder = 0;
    for (const Prompt& prompt : current) nextOrder = std::max(nextOrder, saturatingIncrement(prompt.displayOrder));
    std::vector<Prompt> upgraded = current;
    for (const Prompt& builtIn : builtInPrompts_.prompts()) {
        // Titles are compared against the library before the upgrade, so built-ins sharing a title
        // are all added.
        const bool present = std::any_of(current.begin(), current.end(), [&](const Prompt& prompt) {
            return canonicallyEqual(prompt.title, builtIn.title);
        });
        if (present) continue;
        Prompt added = builtIn;
        added.displayOrder = nextOrder;
        nextOrder = saturatingIncrement(nextOrder);
        upgraded.push_back(std::move(added));
    }
    prompts.set(std::move(upgraded));
    saveWithDefaultsVersion();
}

// Linear search returning the first match; the position is valid only until the list next changes.
std::optional<std::size_t> PromptStore::indexOf(const std::string& promptId) const {
    const auto& list = prompts.get();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Prompt& prompt) { return prompt.id() == promptId; });
    if (found == list.end()) return std::nullopt;
    return static_cast<std::size_t>(found - list.begin());
}

void PromptStore::noteDeletedThere(const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    // The views point into the current list; they stay valid because nothing changes the list
    // during this call.
    std::unordered_set<std::string_view> held;
    for (const Prompt& prompt : prompts.get()) held.insert(prompt.id());
    for (const std::string& id : ids) {
        // Ids the merged library still holds are not recorded; recordUsage only looks up the
        // recorded ones.
        if (!held.contains(id)) deletedThere_.insert(id);
    }
}

}  // namespace quorvel
