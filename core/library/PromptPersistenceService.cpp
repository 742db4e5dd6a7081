/*
 * Loads and saves the prompt library file, and reads and writes small preference values.
 * loadPrompts reads the file; when the file is missing it falls back to the library held in the
 * preferences and marks that entry for moving. The first save after that queues the move, and when
 * LibrarySaves reports the save written, saveEnded calls finishMoveFromPreferences to remove the
 * entry; a merged save cancels the move instead. Flags set while loading (canSave_, copyFailed_,
 * leftToItsWriter_) decide whether later saves proceed. saveRefused_ then makes waitForWrites
 * report a failure at quit.
 */
#include "library/PromptPersistenceService.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "common/Utf8.h"
#include "foundation/LogService.h"
#include "library/DuplicateIds.h"
#include "library/LibraryReports.h"

namespace quorvel {

namespace {

// The preference keys are string_views; the store takes owned strings.
std::string key(std::string_view name) { return std::string(name); }

// Copies the bytes one to one into a string, with no decoding.
std::string bytesAsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// The completion captures `this`, so every save that ends reaches saveEnded on this instance.
PromptPersistenceService::PromptPersistenceService(Preferences& preferences, LibraryFile& libraryFile,
                                                   UuidSource& uuids)
    : preferences_(preferences),
      libraryFile_(libraryFile),
      uuids_(uuids),
      saves_(libraryFile, uuids, [this](const LibrarySaves::Ended& ended) { saveEnded(ended); }) {}

void PromptPersistenceService::savePrompts(const std::vector<Prompt>& prompts, std::function<void(SaveOutcome)> done) {
    // Takes a shared snapshot so the prompts outlive this call while the save runs.
    savePrompts(std::make_shared<const std::vector<Prompt>>(prompts), std::move(done));
}

void PromptPersistenceService::savePrompts(std::shared_ptr<const std::vector<Prompt>> prompts,
                                           std::function<void(SaveOutcome)> done, std::uint64_t tag, bool atQuit) {
    // Refused outright when loading found the stored library unreadable or could not keep it
    // aside. saveRefused_ makes waitForWrites report a failure even if the saves themselves ended
    // otherwise.
    if (!canSave_) {
        saveRefused_ = true;
        logWarning("Not saving the prompt library: what is stored at " + libraryFile_.location() +
                       " could not be read or kept aside",
                   LogCategory::prompt);
        if (done) done(SaveOutcome::failed);
        return;
    }
    // Only the first save after a load from the preferences queues the move; later saves leave the
    // state as it is.
    if (move_ == MoveFromPreferences::awaitingWrite) move_ = MoveFromPreferences::writeQueued;
    // A null `done` is allowed; the outcome is then dropped.
    saves_.save(std::move(prompts), tag, atQuit, [done = std::move(done)](const FileSaveOutcome& outcome) {
        if (done) done(outcome.state);
    });
}

std::shared_ptr<MergedSave> PromptPersistenceService::takeUnpublishedMerge() { return saves_.takeUnpublishedMerge(); }

void PromptPersistenceService::reportMerge(const MergeReport& report) { quorvel::reportMerge(libraryFile_, report); }

void PromptPersistenceService::saveEnded(const LibrarySaves::Ended& ended) {
    const FileSaveOutcome& outcome = ended.outcome;
    const std::string location = libraryFile_.location();
    if (outcome.removedElsewhere) {
        reportDataProblem("Another program removed the prompt library at " + location +
                              " since Quorvel read or saved it; the library is saved there again",
                          LogCategory::prompt);
    }
    if (outcome.keptAside) {
        reportDataProblem(changedElsewhereAt(location) + ", and it cannot be read (" + ended.problem +
                              ") at quit; kept the library as stored in " + *outcome.keptAside +
                              " and saved the library of this run",
                          LogCategory::prompt);
    }
    switch (outcome.state) {
        // A merged save holds more than the preferences' copy, so the move is cancelled and the
        // entry stays; the rest is handled as for a written save.
        case SaveOutcome::merged:
            // What is saved now is not the entry of the preferences alone: it stays there.
            move_ = MoveFromPreferences::none;
            [[fallthrough]];
        case SaveOutcome::written:
            notices_.written();
            logDebug("Saved " + std::to_string(ended.count) + " prompts to storage", LogCategory::prompt);
            // Removes the preferences entry only when this save was the one that queued the move.
            finishMoveFromPreferences();
            return;
        // Nothing is reported: a later save ends and reports instead.
        case SaveOutcome::superseded: return;
        case SaveOutcome::readOnly:
        case SaveOutcome::waitForWriter:
        case SaveOutcome::refused:
        case SaveOutcome::failed: reportUnsaved(notices_, outcome, ended.problem, location); return;
    }
}

void PromptPersistenceService::finishMoveFromPreferences() {
    if (move_ != MoveFromPreferences::writeQueued) return;
    // Cleared before the removal, so the entry is removed at most once.
    move_ = MoveFromPreferences::none;
    preferences_.remove(key(promptsKey));
    logInfo("Moved the prompt library from the preferences to " + libraryFile_.location(), LogCategory::prompt);
}

SaveOutcome PromptPersistenceService::waitForWrites() {
    // At quit the completions on the main loop never run: the last save is reported here.
    const FileSaveOutcome outcome = saves_.waitForWrites();
    // A refused save outranks whatever the last save in flight ended as.
    if (saveRefused_) return SaveOutcome::failed;
    return outcome.state;
}

void PromptPersistenceService::reportNotSavedAtQuit(SaveOutcome last) const {
    // Only read-only gets its own reason; every other outcome is reported as could not be written.
    const std::string why = last == SaveOutcome::readOnly ? "it is read-only" : "it could not be written";
    reportDataProblem("Quitting with changes to prompts that " + libraryFile_.location() + " does not hold: " + why,
                      LogCategory::prompt);
}

std::vector<Prompt> PromptPersistenceService::loadPrompts() {
    if (libraryFile_.isReadOnly()) {
        // Reported before reading, so a read-only library is announced even when it loads fine.
        reportUnsaved(notices_, FileSaveOutcome::endedAs(SaveOutcome::readOnly), {}, libraryFile_.location());
    }
    const LibraryFile::Contents contents = libraryFile_.read();
    std::optional<std::vector<Prompt>> loaded;
    switch (contents.state) {
        case LibraryFile::Contents::State::missing: loaded = loadFromPreferences(); break;
        case LibraryFile::Contents::State::unreadable:
            // Nothing is loaded and every later save is refused, so the unreadable file is never
            // overwritten.
            canSave_ = false;
            reportDataProblem("Could not read the prompt library at " + libraryFile_.location() + " (" +
                                  contents.error + "); left it as it is, and changes to prompts will not be saved",
                              LogCategory::prompt);
            break;
        case LibraryFile::Contents::State::read:
            loaded = readLibrary(contents.bytes, Source::file, "started afresh");
            // Must follow readLibrary, which can set copyFailed_ while keeping bytes aside.
            canSave_ = !copyFailed_;
            loadedFromFile_ = loaded.has_value();
            // What a merge with another program's later version of the file starts from.
            if (loaded) saves_.startFrom(*loaded);
            break;
    }
    // Covers a file left to its writer and an unreadable or empty preferences entry alike.
    if (!loaded) return {};
    // Saved right away only when display orders were renumbered. A load from the preferences
    // reaches savePrompts here, which queues the move.
    if (finishLoading(*loaded, uuids_)) savePrompts(*loaded);
    logInfo("Loaded " + std::to_string(loaded->size()) + " prompts from storage", LogCategory::prompt);
    return std::move(*loaded);
}

bool PromptPersistenceService::finishLoading(std::vector<Prompt>& prompts, UuidSource& uuids) {
    // Duplicate ids are replaced first; that alone does not make finishLoading report a change.
    giveDuplicatesNewIds(prompts, uuids);
    // Renumbers only when every prompt has order 0 and there is at least one. Example: three
    // prompts at 0 become 0, 1, 2, in list order.
    const bool allOrdersZero = !prompts.empty() && std::all_of(prompts.begin(), prompts.end(),
                                                               [](const Prompt& p) { return p.displayOrder == 0; });
    if (!allOrdersZero) return false;
    for (std::size_t index = 0; index < prompts.size(); ++index) {
        prompts[index].displayOrder = static_cast<std::int64_t>(index);
    }
    logDebug("Normalized prompt display orders", LogCategory::prompt);
    return true;
}

std::optional<std::vector<Prompt>> PromptPersistenceService::loadFromPreferences() {
    const auto stored = preferences_.value(key(promptsKey));
    const Bytes* bytes = stored ? std::get_if<Bytes>(&*stored) : nullptr;
    if (bytes == nullptr) {
        // A value of another kind, or one the store holds but cannot read, is reported, and a copy
        // of the settings is kept.
        if (stored || preferences_.holdsUnreadable(key(promptsKey))) {
            // Never moved nor removed: only a copy of the file as it was read is exact.
            reportDataProblem("The prompt library in the preferences (" + key(promptsKey) +
                                  ") is not data that can be read exactly; " + keepPreferencesCopy() +
                                  "; left it there and started afresh",
                              LogCategory::prompt);
        } else {
            logDebug("No saved prompts found", LogCategory::prompt);
        }
        return std::nullopt;
    }
    auto prompts = readLibrary(bytesAsText(*bytes), Source::preferences, "started afresh");
    // Without a copy of what could not be read, the entry stays where it is.
    if (!copyFailed_) move_ = MoveFromPreferences::awaitingWrite;
    return prompts;
}

std::optional<std::vector<Prompt>> PromptPersistenceService::readLibrary(std::string_view bytes, Source source,
                                                                         std::string_view ifUnreadable) {
    DecodedLibrary decoded = decodePrompts(bytes);
    // An unreadable file is not kept aside now but left alone, as another program may still be
    // writing it.
    if (decoded.unreadable && source == Source::file) {
        leaveFileToItsWriter(decoded.problems.front());
        return std::nullopt;
    }
    if (decoded.unreadable) {
        const std::string where = whereStored(source);
        logError("Failed to load prompts: " + decoded.problems.front(), LogCategory::prompt);
        reportDataProblem("Could not read the prompt library " + where + " (" + decoded.problems.front() + "); " +
                              keepAside(bytes, source) + "; " + std::string(ifUnreadable),
                          LogCategory::prompt);
        return std::nullopt;
    }
    // Prompts that failed to decode are reported; the bytes are kept aside only when the report
    // asks for them, through the lambda.
    reportUnreadPrompts(decoded, whereStored(source), [&] { return keepAside(bytes, source); });
    return std::move(decoded.prompts);
}

void PromptPersistenceService::leaveFileToItsWriter(const std::string& problem) {
    libraryFile_.leaveToItsWriter();
    leftToItsWriter_ = true;
    // Said here, once: the saves that find it so until it can be read say nothing more.
    notices_.firstTime(SaveNotices::Problem::awaitingWriter);
    reportDataProblem("Could not read the prompt library at " + libraryFile_.location() + " (" + problem +
                          "); left it as it is, as another program may still be writing it, and started with the "
                          "built-in prompts, which it replaces once it can be read (what is changed here meanwhile "
                          "is kept); should it still not be readable at quit, it is kept aside then",
                      LogCategory::prompt);
}

// Only a file left to its writer needs this library as the base the later merge starts from.
void PromptPersistenceService::startedWith(const std::vector<Prompt>& library) {
    if (leftToItsWriter_) saves_.startFrom(library);
}

std::string PromptPersistenceService::whereStored(Source source) const {
    return source == Source::file ? "at " + libraryFile_.location() : "in the preferences (" + key(promptsKey) + ")";
}

std::string PromptPersistenceService::keepAside(std::string_view bytes, Source source) {
    bool kept = true;
    std::string message = keepAsideMessage(libraryFile_, bytes, source == Source::file, kept);
    // Once set, copyFailed_ stays set for the rest of the run.
    if (!kept) copyFailed_ = true;
    return message;
}

std::string PromptPersistenceService::keepPreferencesCopy() {
    std::string error;
    if (const auto copy = preferences_.keepCopyAsRead(error)) return "kept the settings as stored in " + *copy;
    return "could not keep a copy of the settings (" + error + ")";
}

void PromptPersistenceService::savePreferences(PlacementMode selectedPlacement, const std::string& currentAppIdentifier,
                                               PaletteSortMode paletteSortMode) {
    // Enums are stored as their raw values, which the load side parses with exact case.
    preferences_.set(key(defaultPlacementKey), std::string(rawValue(selectedPlacement)));
    preferences_.set(key(lastAppKey), repairedUtf8(currentAppIdentifier));
    preferences_.set(key(paletteSortModeKey), std::string(rawValue(paletteSortMode)));
    logDebug("Saved preferences", LogCategory::prompt);
}

PromptPreferences PromptPersistenceService::loadPreferences() const {
    PromptPreferences loaded;
    const auto placement = preferences_.string(key(defaultPlacementKey));
    // A missing value or one naming no mode gives cursor: "top", with lower case, gives cursor
    // too.
    loaded.placement =
        placement ? placementModeFromRawValue(*placement).value_or(PlacementMode::cursor) : PlacementMode::cursor;
    loaded.appIdentifier = repairedUtf8(preferences_.string(key(lastAppKey)).value_or(""));
    const auto sortMode = preferences_.string(key(paletteSortModeKey));
    // A missing value or an unknown one falls back to smart.
    loaded.paletteSortMode =
        sortMode ? paletteSortModeFromRawValue(*sortMode).value_or(PaletteSortMode::smart) : PaletteSortMode::smart;
    logDebug("Loaded preferences - placement: " + std::string(rawValue(loaded.placement)) +
                 ", app: " + loaded.appIdentifier + ", sort: " + std::string(rawValue(loaded.paletteSortMode)),
             LogCategory::prompt);
    return loaded;
}

void PromptPersistenceService::saveCategories(const std::vector<std::string>& categories) {
    StringList names;
    names.reserve(categories.size());
    for (const std::string& name : categories) names.push_back(repairedUtf8(name));
    preferences_.set(key(categoriesKey), std::move(names));
    // Logs the count passed in, which is also the number stored.
    logDebug("Saved " + std::to_string(categories.size()) + " categories", LogCategory::prompt);
}

std::vector<std::string> PromptPersistenceService::loadCategories() const {
    // A stored list is returned as it is, even an empty one; only a missing entry gives the
    // defaults.
    if (auto stored = preferences_.stringList(key(categoriesKey))) {
        for (std::string& name : *stored) name = repairedUtf8(name);
        logDebug("Loaded " + std::to_string(stored->size()) + " categories", LogCategory::prompt);
        return *stored;
    }
    logDebug("No saved categories found, using defaults", LogCategory::prompt);
    return {"Personal", "Work"};
}

std::optional<std::int64_t> PromptPersistenceService::defaultsVersion() const {
    // Empty when no version has been saved.
    return preferences_.integer(key(defaultsVersionKey));
}

void PromptPersistenceService::saveDefaultsVersion(std::int64_t version) {
    preferences_.set(key(defaultsVersionKey), version);
}

}  // namespace quorvel
