#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/PaletteSortMode.h"
#include "library/PlacementMode.h"
#include "library/Prompt.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

namespace quorvel {

// What the store keeps of its own choices between runs.
struct PromptPreferences {
    PlacementMode placement = PlacementMode::cursor;
    std::string appIdentifier;
    PaletteSortMode paletteSortMode = PaletteSortMode::smart;
};

// Reads and writes the prompt library, its category names and the store's preferences
// in the preferences database. Keeps no state of its own. Main thread only.
class PromptPersistenceService {
public:
    static constexpr std::string_view promptsKey = "com.quorvel.prompts";
    static constexpr std::string_view categoriesKey = "com.quorvel.prompts.categories";
    static constexpr std::string_view defaultsVersionKey = "com.quorvel.prompts.defaultsVersion";
    static constexpr std::string_view defaultPlacementKey = "com.quorvel.preferences.defaultPlacement";
    static constexpr std::string_view lastAppKey = "com.quorvel.preferences.lastApp";
    static constexpr std::string_view paletteSortModeKey = "com.quorvel.preferences.paletteSortMode";
    // Stored library data that could not be read is copied under this prefix followed by
    // the UTC time ("com.quorvel.prompts.backup.2026-01-01T00:00:00Z") before anything
    // can replace it.
    static constexpr std::string_view backupKeyPrefix = "com.quorvel.prompts.backup.";

    PromptPersistenceService(Preferences& preferences, const Clock& clock);

    // Stores the list as compact JSON bytes. A list that could not be read back (a date
    // that is not a finite number, an id that is no UUID) is refused and logged, and the
    // stored list stays as it was.
    void savePrompts(const std::vector<Prompt>& prompts);
    // The stored list; empty when nothing is stored or it cannot be read. Stored data that
    // cannot be read (or held invalid UTF-8, which is repaired) is first copied under a
    // backup key, so a later savePrompts loses nothing. A list whose display orders are
    // all 0 is renumbered 0, 1, 2, ... and saved.
    std::vector<Prompt> loadPrompts();

    void savePreferences(PlacementMode selectedPlacement, const std::string& currentAppIdentifier,
                         PaletteSortMode paletteSortMode);
    // Unknown or absent values give the defaults: cursor, "", smart.
    PromptPreferences loadPreferences() const;

    void saveCategories(const std::vector<std::string>& categories);
    // The stored names in order; "Personal", "Work" when none are stored.
    std::vector<std::string> loadCategories() const;

    // The version of the built-in set last installed into the stored library; 0 when none.
    std::int64_t defaultsVersion() const;
    void saveDefaultsVersion(std::int64_t version);

    // The library as stored: compact JSON text of an array of prompts. None, with the
    // reason in `error`, for a list that could not be read back.
    static std::optional<std::string> encodePrompts(const std::vector<Prompt>& prompts, std::string& error);
    // None, with the reason in `error`, when the text is not such an array or any prompt
    // in it cannot be read. Invalid UTF-8 is repaired first.
    static std::optional<std::vector<Prompt>> decodePrompts(std::string_view text, std::string& error);

private:
    // Copies `value` under a new backup key (unless the same value is already there) and
    // returns that key.
    std::string keepBackup(const PreferenceValue& value);

    Preferences& preferences_;
    const Clock& clock_;
};

}  // namespace quorvel
