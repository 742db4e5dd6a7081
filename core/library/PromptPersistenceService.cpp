#include "library/PromptPersistenceService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <unordered_set>

#include "common/Utf8.h"
#include "foundation/LogService.h"
#include "library/JsonObjectReader.h"
#include "library/LibraryMerge.h"
#include "library/UuidText.h"

namespace quorvel {

namespace {

std::string key(std::string_view name) { return std::string(name); }

std::string bytesAsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// No prompt that can be read is stored in fewer bytes: room for the prompts of a library
// is reserved from its size at once, since moving them as the list grows costs more than
// the room never used (pages never written are never given memory).
constexpr std::size_t kSmallestStoredPrompt = 400;

// Reads a library's text in one pass and hands over each element of its top-level array
// as soon as it has been read, built by the parser's plain tree builder: a parse callback
// would search each object's container at its end, quadratic in a wide prompt. An element
// nested beyond maxJsonNesting is never built: it is handed over as none.
class LibraryElementReader {
public:
    using String = Json::string_t;

    LibraryElementReader(std::function<void(const Json* element)> onElement, OverflowedNumbers* overflowed)
        : onElement_(std::move(onElement)), overflowed_(overflowed) {}

    bool topLevelIsArray() const { return topLevelIsArray_; }

    bool null() {
        return value([](Builder& builder) { return builder.null(); });
    }
    bool boolean(bool flag) {
        return value([flag](Builder& builder) { return builder.boolean(flag); });
    }
    bool number_integer(Json::number_integer_t number) {
        return value([number, infinity = overflow()](Builder& builder) {
            return infinity ? builder.number_float(*infinity, {}) : builder.number_integer(number);
        });
    }
    bool number_unsigned(Json::number_unsigned_t number) {
        return value([number, infinity = overflow()](Builder& builder) {
            return infinity ? builder.number_float(*infinity, {}) : builder.number_unsigned(number);
        });
    }
    bool number_float(Json::number_float_t number, const String& text) {
        return value([&, infinity = overflow()](Builder& builder) {
            return builder.number_float(infinity.value_or(number), text);
        });
    }
    bool string(String& text) {
        return value([&text](Builder& builder) { return builder.string(text); });
    }
    bool binary(Json::binary_t& data) {
        return value([&data](Builder& builder) { return builder.binary(data); });
    }
    bool key(String& name) { return !builder_ || builder_->key(name); }
    bool start_object(std::size_t size) {
        return open([size](Builder& builder) { return builder.start_object(size); });
    }
    bool start_array(std::size_t size) {
        if (depth_ == 0) topLevelIsArray_ = true;
        return open([size](Builder& builder) { return builder.start_array(size); });
    }
    bool end_object() {
        return close([](Builder& builder) { return builder.end_object(); });
    }
    bool end_array() {
        return close([](Builder& builder) { return builder.end_array(); });
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

    // The infinity that stands for the number met now, when it is beyond double range.
    std::optional<double> overflow() { return overflowed_ ? overflowed_->next() : std::nullopt; }

    // A value inside an element goes to its builder; a scalar element is read whole.
    template <typename Event>
    bool value(Event event) {
        if (builder_) return event(*builder_);
        if (depth_ == 1 && topLevelIsArray_) {
            Builder scalar(element_, false);
            event(scalar);
            handOver();
        }
        return true;
    }
    template <typename Event>
    bool open(Event event) {
        if (++depth_ > maxJsonNesting && builder_) {
            builder_.reset();
            elementTooDeep_ = true;
        }
        if (depth_ == 2 && topLevelIsArray_) builder_.emplace(element_, false);
        return !builder_ || event(*builder_);
    }
    template <typename Event>
    bool close(Event event) {
        if (builder_) event(*builder_);
        if (--depth_ == 1 && topLevelIsArray_) {
            builder_.reset();
            handOver();
        }
        return true;
    }
    void handOver() {
        onElement_(elementTooDeep_ ? nullptr : &element_);
        element_ = Json();
        elementTooDeep_ = false;
    }

    std::function<void(const Json*)> onElement_;
    OverflowedNumbers* overflowed_;
    std::optional<Builder> builder_;
    Json element_;
    int depth_ = 0;
    bool elementTooDeep_ = false;
    bool topLevelIsArray_ = false;
};

DecodedLibrary unreadableLibrary(std::string problem) {
    DecodedLibrary decoded;
    decoded.problems.push_back(std::move(problem));
    decoded.unreadable = true;
    return decoded;
}

}  // namespace

PromptPersistenceService::PromptPersistenceService(Preferences& preferences, LibraryFile& libraryFile,
                                                   UuidSource& uuids)
    : preferences_(preferences), libraryFile_(libraryFile), uuids_(uuids) {}

EncodedLibrary PromptPersistenceService::encodePrompts(const std::vector<Prompt>& prompts) {
    EncodedLibrary encoded;
    encoded.text = "[";
    for (std::size_t index = 0; index < prompts.size(); ++index) {
        const Prompt& prompt = prompts[index];
        const std::string where = "prompt " + std::to_string(index) + " (\"" + prompt.title + "\")";
        if (!canonicalUuid(prompt.id())) {
            encoded.leftOut.push_back(where + " has an id that is no UUID: \"" + prompt.id() + "\"");
        } else if (!std::isfinite(prompt.createdDate.secondsSinceReferenceDate) ||
                   !std::isfinite(prompt.lastUsedDate.secondsSinceReferenceDate)) {
            encoded.leftOut.push_back(where + " has a date that is not a finite number");
        } else {
            if (encoded.text.size() > 1) encoded.text += ',';
            encoded.text += prompt.jsonText();
        }
    }
    encoded.text += ']';
    return encoded;
}

DecodedLibrary PromptPersistenceService::decodePrompts(std::string_view text) {
    if (auto decoded = decodeParsed(text, text, nullptr)) return std::move(*decoded);
    // The parser refuses invalid UTF-8, lone surrogate escapes and numbers beyond double
    // range anywhere, so only text it refused needs looking at for them.
    std::string repaired = repairedUtf8(text);
    const bool repairedText = replaceLoneSurrogateEscapes(repaired) || !isValidUtf8(text);
    auto parsable = withOverflowedNumbersZeroed(repaired);
    if (!repairedText && !parsable) return unreadableLibrary("not valid JSON");
    auto decoded = parsable ? decodeParsed(repaired, parsable->text, &parsable->overflowed)
                            : decodeParsed(repaired, repaired, nullptr);
    if (!decoded) return unreadableLibrary("not valid JSON");
    decoded->repairedUtf8 = repairedText;
    return std::move(*decoded);
}

std::optional<DecodedLibrary> PromptPersistenceService::decodeParsed(std::string_view text, std::string_view parsable,
                                                                     OverflowedNumbers* overflowed) {
    // Each prompt is decoded as soon as the parser has read it and then dropped, so a
    // large library never stands in memory as one JSON tree beside its prompts.
    DecodedLibrary decoded;
    decoded.prompts.reserve(text.size() / kSmallestStoredPrompt);
    // Where each prompt is written, found when the first prompt with members to keep as written asks.
    std::optional<std::vector<std::string_view>> promptTexts;
    const auto promptText = [&promptTexts, text](std::size_t index) {
        if (!promptTexts) promptTexts = jsonElementTexts(text);
        return index < promptTexts->size() ? (*promptTexts)[index] : std::string_view();
    };
    std::size_t index = 0;
    LibraryElementReader reader(
        [&](const Json* element) {
            const std::string path = elementPath("", index);
            const std::size_t at = index++;
            std::string error;
            if (element == nullptr) {
                decoded.problems.push_back(tooDeeplyNestedProblem() + " at " + path);
            } else if (auto prompt = Prompt::fromJson(
                           *element, [&promptText, at] { return promptText(at); }, path, error)) {
                decoded.prompts.push_back(std::move(*prompt));
            } else {
                decoded.problems.push_back(std::move(error));
            }
        },
        overflowed);
    if (!Json::sax_parse(parsable, &reader)) return std::nullopt;
    if (!reader.topLevelIsArray()) return unreadableLibrary("expected an array of prompts at the top level");
    decoded.unreadable = decoded.prompts.empty() && !decoded.problems.empty();
    return decoded;
}

void PromptPersistenceService::savePrompts(const std::vector<Prompt>& prompts, std::function<void(SaveOutcome)> done) {
    if (readOnly_) {
        // The user's choice, said once at start-up: nothing to report, nothing to try again.
        if (done) done(SaveOutcome::written);
        return;
    }
    if (!canSave_) {
        saveRefused_ = true;
        logWarning("Not saving the prompt library: what is stored at " + libraryFile_.location() +
                       " could not be read or kept aside",
                   LogCategory::prompt);
        if (done) done(SaveOutcome::failed);
        return;
    }
    if (awaitingReadableFile_) {
        if (done) done(SaveOutcome::fileChanged);
        return;
    }
    if (move_ == MoveFromPreferences::awaitingWrite) move_ = MoveFromPreferences::writeQueued;
    // The worker encodes a copy of its own, so the list may change meanwhile.
    auto snapshot = std::make_shared<const std::vector<Prompt>>(prompts);
    libraryFile_.write(
        [snapshot, location = libraryFile_.location()] {
            EncodedLibrary encoded = encodePrompts(*snapshot);
            for (const std::string& reason : encoded.leftOut) {
                reportDataProblem("Left a prompt out of the library saved to " + location + ": " + reason,
                                  LogCategory::prompt);
            }
            return std::move(encoded.text);
        },
        lifetime_.guard(
            [this, count = prompts.size(), done = std::move(done)](const LibraryFile::WriteOutcome& outcome) {
                saveEnded(count, outcome);
                if (done) done(outcome.state);
            }));
}

void PromptPersistenceService::saveEnded(std::size_t count, const LibraryFile::WriteOutcome& outcome) {
    switch (outcome.state) {
        case SaveOutcome::failed:
            reportDataProblem(
                "Could not save the prompt library to " + libraryFile_.location() + ": " + outcome.failure,
                LogCategory::prompt);
            return;
        case SaveOutcome::fileChanged:
            logInfo("Another program changed the prompt library at " + libraryFile_.location() +
                        "; reading it again before saving",
                    LogCategory::prompt);
            return;
        case SaveOutcome::written:
            logDebug("Saved " + std::to_string(count) + " prompts to storage", LogCategory::prompt);
            finishMoveFromPreferences();
            return;
    }
}

void PromptPersistenceService::finishMoveFromPreferences() {
    if (move_ != MoveFromPreferences::writeQueued) return;
    move_ = MoveFromPreferences::none;
    preferences_.remove(key(promptsKey));
    logInfo("Moved the prompt library from the preferences to " + libraryFile_.location(), LogCategory::prompt);
}

SaveOutcome PromptPersistenceService::waitForWrites() {
    const SaveOutcome outcome = libraryFile_.waitForWrites();
    if (outcome == SaveOutcome::written) finishMoveFromPreferences();
    if (awaitingReadableFile_) return SaveOutcome::fileChanged;
    if (saveRefused_) return SaveOutcome::failed;
    return outcome;
}

std::vector<Prompt> PromptPersistenceService::loadPrompts() {
    readOnly_ = libraryFile_.isReadOnly();
    if (readOnly_) {
        reportDataProblem(
            "The prompt library in " + libraryFile_.location() + " is read-only; changes to prompts will not be saved",
            LogCategory::prompt);
    }
    const LibraryFile::Contents contents = libraryFile_.read();
    std::optional<std::vector<Prompt>> loaded;
    switch (contents.state) {
        case LibraryFile::Contents::State::missing:
            libraryFile_.acceptRead();
            loaded = loadFromPreferences();
            break;
        case LibraryFile::Contents::State::unreadable:
            canSave_ = false;
            reportDataProblem("Could not read the prompt library at " + libraryFile_.location() + " (" +
                                  contents.error + "); left it as it is, and changes to prompts will not be saved",
                              LogCategory::prompt);
            break;
        case LibraryFile::Contents::State::read:
            libraryFile_.acceptRead();
            loaded = readLibrary(contents.bytes, Source::file, "started afresh");
            canSave_ = !copyFailed_;
            break;
    }
    if (!loaded) return {};
    if (finishLoading(*loaded)) savePrompts(*loaded);
    logInfo("Loaded " + std::to_string(loaded->size()) + " prompts from storage", LogCategory::prompt);
    return std::move(*loaded);
}

bool PromptPersistenceService::finishLoading(std::vector<Prompt>& prompts) {
    giveDuplicatesNewIds(prompts);
    const bool allOrdersZero = !prompts.empty() && std::all_of(prompts.begin(), prompts.end(),
                                                               [](const Prompt& p) { return p.displayOrder == 0; });
    if (!allOrdersZero) return false;
    for (std::size_t index = 0; index < prompts.size(); ++index) {
        prompts[index].displayOrder = static_cast<std::int64_t>(index);
    }
    logDebug("Normalized prompt display orders", LogCategory::prompt);
    return true;
}

ChangedLibrary PromptPersistenceService::readChangedLibrary(const std::vector<Prompt>& ours, bool atQuit) {
    // What is saved now is not the entry of the preferences alone: it stays there.
    move_ = MoveFromPreferences::none;
    const LibraryFile::Contents contents = libraryFile_.read();
    switch (contents.state) {
        case LibraryFile::Contents::State::missing:
            awaitingReadableFile_ = false;
            libraryFile_.acceptRead();
            reportDataProblem("Another program removed the prompt library at " + libraryFile_.location() +
                                  " since Quorvel read or saved it; the library is saved there again",
                              LogCategory::prompt);
            return {ChangedLibrary::State::saveAgain, {}};
        case LibraryFile::Contents::State::unreadable:
            awaitingReadableFile_ = false;
            canSave_ = false;
            reportDataProblem(changedElsewhere() + ", and it cannot be read (" + contents.error +
                                  "); left it as it is, and changes to prompts will not be saved",
                              LogCategory::prompt);
            return {ChangedLibrary::State::unreadable, {}};
        case LibraryFile::Contents::State::read: break;
    }
    DecodedLibrary theirs = decodePrompts(contents.bytes);
    if (theirs.unreadable) return changedLibraryNotParsed(theirs.problems.front(), atQuit);
    return mergeChangedLibrary(std::move(theirs), contents.bytes, ours);
}

// A writer may still be writing: the file is left to it, and read again at the next try.
ChangedLibrary PromptPersistenceService::changedLibraryNotParsed(const std::string& problem, bool atQuit) {
    const std::string what = changedElsewhere() + ", and it cannot be read (" + problem + ")";
    if (!atQuit) {
        if (!awaitingReadableFile_) {
            reportDataProblem(what + "; left it as it is, and the changes made here are saved once it can be read",
                              LogCategory::prompt);
        }
        awaitingReadableFile_ = true;
        return {ChangedLibrary::State::notReadableYet, {}};
    }
    awaitingReadableFile_ = false;
    const std::string kept = keepAside({}, Source::file);
    if (copyFailed_) {
        canSave_ = false;
        reportDataProblem(what + " at quit; " + kept, LogCategory::prompt);
        return {ChangedLibrary::State::unreadable, {}};
    }
    libraryFile_.acceptRead();
    reportDataProblem(what + " at quit; " + kept + " and saved the library of this run", LogCategory::prompt);
    return {ChangedLibrary::State::saveAgain, {}};
}

ChangedLibrary PromptPersistenceService::mergeChangedLibrary(DecodedLibrary theirs, std::string_view bytes,
                                                             const std::vector<Prompt>& ours) {
    awaitingReadableFile_ = false;
    const auto known = libraryFile_.knownBytes();
    const std::vector<Prompt> base = known ? decodePrompts(*known).prompts : std::vector<Prompt>();
    reportUnreadPrompts(theirs, bytes, Source::file);
    finishLoading(theirs.prompts);
    MergedLibrary merged = mergeLibraries(base, theirs.prompts, ours);
    const std::string location = libraryFile_.location();
    if (!merged.conflicts.empty()) {
        std::string titles;
        for (const std::string& title : merged.conflicts) titles += (titles.empty() ? "\"" : ", \"") + title + "\"";
        reportDataProblem(changedElsewhere() + ", and " + std::to_string(merged.conflicts.size()) +
                              " prompt(s) changed here too (" + titles + "); kept the versions made here, and " +
                              keepAside(bytes, Source::file),
                          LogCategory::prompt);
    }
    if (copyFailed_) {
        canSave_ = false;
        return {ChangedLibrary::State::unreadable, {}};
    }
    libraryFile_.acceptRead();
    logInfo("Another program changed the prompt library at " + location + "; merged its " +
                std::to_string(theirs.prompts.size()) + " prompts with the changes made here",
            LogCategory::prompt);
    return {ChangedLibrary::State::merged, std::move(merged.prompts)};
}

std::optional<std::vector<Prompt>> PromptPersistenceService::loadFromPreferences() {
    const auto stored = preferences_.value(key(promptsKey));
    const Bytes* bytes = stored ? std::get_if<Bytes>(&*stored) : nullptr;
    if (bytes == nullptr) {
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
    if (decoded.unreadable) {
        const std::string where = whereStored(source);
        logError("Failed to load prompts: " + decoded.problems.front(), LogCategory::prompt);
        reportDataProblem("Could not read the prompt library " + where + " (" + decoded.problems.front() + "); " +
                              keepAside(bytes, source) + "; " + std::string(ifUnreadable),
                          LogCategory::prompt);
        return std::nullopt;
    }
    reportUnreadPrompts(decoded, bytes, source);
    return std::move(decoded.prompts);
}

void PromptPersistenceService::reportUnreadPrompts(const DecodedLibrary& decoded, std::string_view bytes,
                                                   Source source) {
    const std::string where = whereStored(source);
    if (!decoded.problems.empty()) {
        for (const std::string& problem : decoded.problems) {
            logError("Failed to load a prompt: " + problem, LogCategory::prompt);
        }
        reportDataProblem("Set aside " + std::to_string(decoded.problems.size()) + " prompt(s) of the library " +
                              where + " that could not be read (" + decoded.problems.front() + "); " +
                              keepAside(bytes, source),
                          LogCategory::prompt);
    } else if (decoded.repairedUtf8) {
        reportDataProblem("Repaired invalid UTF-8 in the prompt library " + where + "; " + keepAside(bytes, source),
                          LogCategory::prompt);
    }
}

std::string PromptPersistenceService::changedElsewhere() const {
    return "Another program changed the prompt library at " + libraryFile_.location() +
           " since Quorvel read or saved it";
}

std::string PromptPersistenceService::whereStored(Source source) const {
    return source == Source::file ? "at " + libraryFile_.location() : "in the preferences (" + key(promptsKey) + ")";
}

std::string PromptPersistenceService::keepAside(std::string_view bytes, Source source) {
    std::string error;
    // The file itself, not the bytes read: a program still writing it goes on writing into what is kept.
    const auto kept = source == Source::file ? libraryFile_.keepAside(error) : libraryFile_.keepCopy(bytes, error);
    if (kept) return "kept the library as stored in " + *kept;
    copyFailed_ = true;
    return "could not keep a copy of it (" + error + "), so changes to prompts will not be saved over it";
}

std::string PromptPersistenceService::keepPreferencesCopy() {
    std::string error;
    if (const auto copy = preferences_.keepCopyAsRead(error)) return "kept the settings as stored in " + *copy;
    return "could not keep a copy of the settings (" + error + ")";
}

void PromptPersistenceService::giveDuplicatesNewIds(std::vector<Prompt>& prompts) {
    // Views of ids held by the prompts: an id seen is never replaced, only a later duplicate's.
    std::unordered_set<std::string_view> seen;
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
