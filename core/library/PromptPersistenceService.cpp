#include "library/PromptPersistenceService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "common/Utf8.h"
#include "foundation/LogService.h"
#include "library/JsonObjectReader.h"
#include "library/UuidText.h"

namespace quorvel {

namespace {

std::string key(std::string_view name) { return std::string(name); }

// "2026-01-01T00:00:00Z".
std::string utcText(Date date) {
    using namespace std::chrono;
    const auto seconds = static_cast<std::int64_t>(std::floor(date.secondsSince1970()));
    const sys_seconds moment{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(moment);
    const year_month_day calendarDay{day};
    const hh_mm_ss<std::chrono::seconds> time{moment - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(calendarDay.year()),
                  static_cast<unsigned>(calendarDay.month()), static_cast<unsigned>(calendarDay.day()),
                  static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return text;
}

std::string bytesAsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

PromptPersistenceService::PromptPersistenceService(Preferences& preferences, const Clock& clock, UuidSource& uuids)
    : preferences_(preferences), clock_(clock), uuids_(uuids) {}

EncodedLibrary PromptPersistenceService::encodePrompts(const std::vector<Prompt>& prompts) {
    EncodedLibrary encoded;
    Json array = Json::array();
    for (std::size_t index = 0; index < prompts.size(); ++index) {
        const Prompt& prompt = prompts[index];
        const std::string where = "prompt " + std::to_string(index) + " (\"" + prompt.title + "\")";
        if (!canonicalUuid(prompt.id())) {
            encoded.leftOut.push_back(where + " has an id that is no UUID: \"" + prompt.id() + "\"");
        } else if (!std::isfinite(prompt.createdDate.secondsSinceReferenceDate) ||
                   !std::isfinite(prompt.lastUsedDate.secondsSinceReferenceDate)) {
            encoded.leftOut.push_back(where + " has a date that is not a finite number");
        } else {
            array.push_back(prompt.toJson());
        }
    }
    encoded.text = dumpJson(array);
    return encoded;
}

DecodedLibrary PromptPersistenceService::decodePrompts(std::string_view text) {
    DecodedLibrary decoded;
    const auto parsed = parseJson(isValidUtf8(text) ? std::string(text) : repairedUtf8(text));
    if (!parsed || !parsed->is_array()) {
        decoded.problems.push_back(parsed ? "expected an array of prompts at the top level" : "not valid JSON");
        decoded.unreadable = true;
        return decoded;
    }
    decoded.prompts.reserve(parsed->size());
    for (std::size_t index = 0; index < parsed->size(); ++index) {
        std::string error;
        auto prompt = Prompt::fromJson((*parsed)[index], elementPath("", index), error);
        if (prompt) {
            decoded.prompts.push_back(std::move(*prompt));
        } else {
            decoded.problems.push_back(std::move(error));
        }
    }
    decoded.unreadable = decoded.prompts.empty() && !decoded.problems.empty();
    return decoded;
}

void PromptPersistenceService::savePrompts(const std::vector<Prompt>& prompts) {
    const EncodedLibrary encoded = encodePrompts(prompts);
    for (const std::string& reason : encoded.leftOut) {
        reportDataProblem(
            "Left a prompt out of the saved library in the preferences (" + std::string(promptsKey) + "): " + reason,
            LogCategory::prompt);
    }
    preferences_.set(key(promptsKey), Bytes(encoded.text.begin(), encoded.text.end()));
    logDebug("Saved " + std::to_string(prompts.size() - encoded.leftOut.size()) + " prompts to storage",
             LogCategory::prompt);
}

std::vector<Prompt> PromptPersistenceService::loadPrompts() {
    const auto stored = preferences_.value(key(promptsKey));
    const Bytes* bytes = stored ? std::get_if<Bytes>(&*stored) : nullptr;
    if (bytes == nullptr) {
        if (stored) {
            const std::string backupKey = keepBackup(*stored);
            reportDataProblem("The prompt library in the preferences (" + std::string(promptsKey) +
                                  ") is not data; kept it under " + backupKey + " and started afresh",
                              LogCategory::prompt);
        }
        logDebug("No saved prompts found", LogCategory::prompt);
        return {};
    }

    const std::string text = bytesAsText(*bytes);
    DecodedLibrary decoded = decodePrompts(text);
    if (decoded.unreadable) {
        logError("Failed to load prompts: " + decoded.problems.front(), LogCategory::prompt);
        const std::string backupKey = keepBackup(*stored);
        reportDataProblem("Could not read the prompt library in the preferences (" + std::string(promptsKey) + ": " +
                              decoded.problems.front() + "); kept it under " + backupKey + " and started afresh",
                          LogCategory::prompt);
        return {};
    }
    if (!decoded.problems.empty()) {
        const std::string backupKey = keepBackup(*stored);
        for (const std::string& problem : decoded.problems) {
            logError("Failed to load a prompt: " + problem, LogCategory::prompt);
        }
        reportDataProblem("Set aside " + std::to_string(decoded.problems.size()) +
                              " prompt(s) of the library in the preferences (" + std::string(promptsKey) +
                              ") that could not be read (" + decoded.problems.front() +
                              "); the library as stored is kept under " + backupKey,
                          LogCategory::prompt);
    } else if (!isValidUtf8(text)) {
        const std::string backupKey = keepBackup(*stored);
        logWarning("Repaired invalid UTF-8 in the stored prompt library; kept the original under " + backupKey,
                   LogCategory::prompt);
    }

    std::vector<Prompt> prompts = std::move(decoded.prompts);
    giveDuplicatesNewIds(prompts);
    const bool allOrdersZero = !prompts.empty() && std::all_of(prompts.begin(), prompts.end(),
                                                               [](const Prompt& p) { return p.displayOrder == 0; });
    if (allOrdersZero) {
        for (std::size_t index = 0; index < prompts.size(); ++index) {
            prompts[index].displayOrder = static_cast<std::int64_t>(index);
        }
        savePrompts(prompts);
        logDebug("Normalized prompt display orders", LogCategory::prompt);
    }
    logInfo("Loaded " + std::to_string(prompts.size()) + " prompts from storage", LogCategory::prompt);
    return prompts;
}

void PromptPersistenceService::giveDuplicatesNewIds(std::vector<Prompt>& prompts) {
    std::unordered_set<std::string> seen;
    seen.reserve(prompts.size());
    for (Prompt& prompt : prompts) {
        if (seen.insert(prompt.id()).second) continue;
        std::string newId = uuids_.newUuid();
        logWarning("Prompt \"" + prompt.title + "\" had the id of an earlier prompt, " + prompt.id() +
                       "; it now has its own, " + newId,
                   LogCategory::prompt);
        prompt = prompt.withId(std::move(newId));
        seen.insert(prompt.id());
    }
}

std::string PromptPersistenceService::keepBackup(const PreferenceValue& value) {
    const std::string base = std::string(backupKeyPrefix) + utcText(clock_.now());
    std::string candidate = base;
    for (int suffix = 2;; ++suffix) {
        const auto existing = preferences_.value(candidate);
        if (!existing) break;
        if (*existing == value) return candidate;
        candidate = base + "-" + std::to_string(suffix);
    }
    preferences_.set(candidate, value);
    return candidate;
}

void PromptPersistenceService::savePreferences(PlacementMode selectedPlacement, const std::string& currentAppIdentifier,
                                               PaletteSortMode paletteSortMode) {
    preferences_.set(key(defaultPlacementKey), std::string(rawValue(selectedPlacement)));
    preferences_.set(key(lastAppKey), repairedUtf8(currentAppIdentifier));
    preferences_.set(key(paletteSortModeKey), std::string(rawValue(paletteSortMode)));
    logDebug("Saved preferences", LogCategory::prompt);
}

PromptPreferences PromptPersistenceService::loadPreferences() const {
    PromptPreferences loaded;
    const auto placement = preferences_.string(key(defaultPlacementKey));
    loaded.placement =
        placement ? placementModeFromRawValue(*placement).value_or(PlacementMode::cursor) : PlacementMode::cursor;
    loaded.appIdentifier = repairedUtf8(preferences_.string(key(lastAppKey)).value_or(""));
    const auto sortMode = preferences_.string(key(paletteSortModeKey));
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
    logDebug("Saved " + std::to_string(categories.size()) + " categories", LogCategory::prompt);
}

std::vector<std::string> PromptPersistenceService::loadCategories() const {
    if (auto stored = preferences_.stringList(key(categoriesKey))) {
        for (std::string& name : *stored) name = repairedUtf8(name);
        logDebug("Loaded " + std::to_string(stored->size()) + " categories", LogCategory::prompt);
        return *stored;
    }
    logDebug("No saved categories found, using defaults", LogCategory::prompt);
    return {"Personal", "Work"};
}

std::int64_t PromptPersistenceService::defaultsVersion() const {
    return preferences_.integer(key(defaultsVersionKey)).value_or(0);
}

void PromptPersistenceService::saveDefaultsVersion(std::int64_t version) {
    preferences_.set(key(defaultsVersionKey), version);
}

}  // namespace quorvel
