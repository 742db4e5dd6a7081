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
#include "platform/UuidSource.h"

namespace quorvel {

// What the store keeps of its own choices between runs.
struct PromptPreferences {
    PlacementMode placement = PlacementMode::cursor;
    std::string appIdentifier;
    PaletteSortMode paletteSortMode = PaletteSortMode::smart;
};

// What a stored library held: the prompts that could be read and why the others could not.
struct DecodedLibrary {
    std::vector<Prompt> prompts;
    // One line per stored prompt that could not be read, or the one reason why nothing could be.
    std::vector<std::string> problems;
    // Nothing could be read from it: not a JSON array, or an array none of whose prompts could be read.
    bool unreadable = false;
};

// The stored form of a library, and one line per prompt that had to be left out of it.
struct EncodedLibrary {
    std::string text;
    std::vector<std::string> leftOut;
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

    PromptPersistenceService(Preferences& preferences, const Clock& clock, UuidSource& uuids);

    // Stores the list as compact JSON bytes. A prompt that could not be read back (a date
    // that is not a finite number, an id that is no UUID) is left out and reported; the
    // others are saved.
    void savePrompts(const std::vector<Prompt>& prompts);
    // The stored list; empty when nothing is stored or none of it can be read. Stored data
    // that cannot be read whole (or held invalid UTF-8, which is repaired) is first copied
    // under a backup key, so a later savePrompts loses nothing: prompts that can be read
    // are kept, the others set aside and reported. A later prompt with the id of an earlier
    // one gets a new id. A list whose display orders are all 0 is renumbered 0, 1, 2, ...
    // and saved.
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

    // The library as stored: compact JSON text of an array of prompts.
    static EncodedLibrary encodePrompts(const std::vector<Prompt>& prompts);
    // Reads prompt by prompt. Invalid UTF-8 is repaired first.
    static DecodedLibrary decodePrompts(std::string_view text);

private:
    // Copies `value` under a new backup key (unless the same value is already there) and
    // returns that key.
    std::string keepBackup(const PreferenceValue& value);
    void giveDuplicatesNewIds(std::vector<Prompt>& prompts);

    Preferences& preferences_;
    const Clock& clock_;
    UuidSource& uuids_;
};

}  // namespace quorvel
