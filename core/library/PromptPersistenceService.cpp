#include "library/PromptPersistenceService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>

#include "common/Utf8.h"
#include "files/SharedFile.h"
#include "foundation/LogService.h"
#include "library/DuplicateIds.h"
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

// The id a stored prompt that cannot be read names, if it names one.
std::optional<std::string> storedId(const Json& element) {
    if (!element.is_object()) return std::nullopt;
    const auto id = element.find("id");
    if (id == element.end() || !id->is_string()) return std::nullopt;
    const std::string& text = id->get_ref<const std::string&>();
    return canonicalUuid(text).value_or(text);
}

DecodedLibrary unreadableLibrary(std::string problem) {
    DecodedLibrary decoded;
    decoded.problems.push_back(std::move(problem));
    decoded.unreadable = true;
    return decoded;
}

}  // namespace

// What the writing thread keeps between saves. `file` and `uuids` outlive the writing thread.
struct PromptPersistenceService::WritingState {
    LibraryFile& file;
    UuidSource& uuids;
    // The library the file holds, as last read or written here: what a merge starts from.
    LibraryBase fileBase;
    // Merges written: a save queued before the main loop took the last one is out of date.
    std::uint64_t mergesWritten = 0;
    std::mutex mutex;
    std::shared_ptr<MergedSave> unpublished;  // guarded by `mutex`
};

// One save, shared by the main loop and the writing thread.
struct PromptPersistenceService::SaveJob {
    // The library to save, let go once the save has ended.
    std::shared_ptr<const std::vector<Prompt>> snapshot;
    std::size_t count = 0;
    std::uint64_t tag = 0;
    bool atQuit = false;
    std::uint64_t mergesTaken = 0;
    // Set on the writing thread: why another program's version was left or kept aside.
    std::string problem;
    // Set on the main loop once its outcome has been reported.
    bool handled = false;
};

PromptPersistenceService::PromptPersistenceService(Preferences& preferences, LibraryFile& libraryFile,
                                                   UuidSource& uuids)
    : preferences_(preferences),
      libraryFile_(libraryFile),
      uuids_(uuids),
      writing_(std::make_shared<WritingState>(libraryFile, uuids)) {}

EncodedLibrary PromptPersistenceService::encodePrompts(const std::vector<Prompt>& prompts) {
    std::vector<const Prompt*> pointers;
    pointers.reserve(prompts.size());
    for (const Prompt& prompt : prompts) pointers.push_back(&prompt);
    return encodePrompts(pointers);
}

EncodedLibrary PromptPersistenceService::encodePrompts(const std::vector<const Prompt*>& prompts) {
    EncodedLibrary encoded;
    encoded.text = "[";
    for (std::size_t index = 0; index < prompts.size(); ++index) {
        const Prompt& prompt = *prompts[index];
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

DecodedLibrary PromptPersistenceService::decodePrompts(std::string_view text,
                                                      const std::function<bool(const Prompt&)>& keep) {
    if (auto decoded = decodeParsed(text, text, nullptr, keep)) return std::move(*decoded);
    // The parser refuses invalid UTF-8, lone surrogate escapes and numbers beyond double
    // range anywhere, so only text it refused needs looking at for them.
    std::string repaired = repairedUtf8(text);
    const bool repairedText = replaceLoneSurrogateEscapes(repaired) || !isValidUtf8(text);
    auto parsable = withOverflowedNumbersZeroed(repaired);
    if (!repairedText && !parsable) return unreadableLibrary("not valid JSON");
    auto decoded = parsable ? decodeParsed(repaired, parsable->text, &parsable->overflowed, keep)
                            : decodeParsed(repaired, repaired, nullptr, keep);
    if (!decoded) return unreadableLibrary("not valid JSON");
    decoded->repairedUtf8 = repairedText;
    return std::move(*decoded);
}

std::optional<DecodedLibrary> PromptPersistenceService::decodeParsed(std::string_view text, std::string_view parsable,
                                                                     OverflowedNumbers* overflowed,
                                                                     const std::function<bool(const Prompt&)>& keep) {
    // Each prompt is decoded as soon as the parser has read it and then dropped, so a
    // large library never stands in memory as one JSON tree beside its prompts.
    DecodedLibrary decoded;
    if (!keep) decoded.prompts.reserve(text.size() / kSmallestStoredPrompt);
    std::size_t read = 0;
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
                decoded.unreadIds.emplace_back();
            } else if (auto prompt = Prompt::fromJson(
                           *element, [&promptText, at] { return promptText(at); }, path, error)) {
                ++read;
                if (!keep || keep(*prompt)) decoded.prompts.push_back(std::move(*prompt));
            } else {
                decoded.problems.push_back(std::move(error));
                decoded.unreadIds.push_back(storedId(*element));
            }
        },
        overflowed);
    if (!Json::sax_parse(parsable, &reader)) return std::nullopt;
    if (!reader.topLevelIsArray()) return unreadableLibrary("expected an array of prompts at the top level");
    decoded.unreadable = read == 0 && !decoded.problems.empty();
    return decoded;
}

namespace {

template <typename Prompts>
std::string encodedReporting(const Prompts& prompts, const std::string& location) {
    EncodedLibrary encoded = PromptPersistenceService::encodePrompts(prompts);
    for (const std::string& reason : encoded.leftOut) {
        reportDataProblem("Left a prompt out of the library saved to " + location + ": " + reason,
                          LogCategory::prompt);
    }
    return std::move(encoded.text);
}

std::string changedElsewhereAt(const std::string& location) {
    return "Another program changed the prompt library at " + location + " since Quorvel read or saved it";
}

// Keeps the other program's versions of the prompts in conflict beside the library, and
// says which prompts and what of theirs was overruled.
void reportConflicts(LibraryFile& file, const std::vector<MergeConflict>& conflicts) {
    if (conflicts.empty()) return;
    std::vector<Prompt> theirs;
    std::string overruled;
    for (const MergeConflict& conflict : conflicts) {
        overruled += (overruled.empty() ? "\"" : "; \"") + conflict.title + "\": " + conflict.overruled;
        if (conflict.theirs) theirs.push_back(*conflict.theirs);
    }
    std::string kept;
    if (!theirs.empty()) {
        std::string error;
        const auto copy = file.keepCopy(PromptPersistenceService::encodePrompts(theirs).text, "conflict", error);
        kept = copy ? "; kept its versions of them in " + *copy
                    : "; could not keep its versions of them (" + error + ")";
    }
    reportDataProblem(changedElsewhereAt(file.location()) + ", and " + std::to_string(conflicts.size()) +
                          " prompt(s) changed here too; kept the versions made here, overruling the other program's (" +
                          overruled + ")" + kept,
                      LogCategory::prompt);
}

}  // namespace

void PromptPersistenceService::savePrompts(const std::vector<Prompt>& prompts, std::function<void(SaveOutcome)> done,
                                           std::uint64_t tag, bool atQuit) {
    if (!canSave_) {
        saveRefused_ = true;
        logWarning("Not saving the prompt library: what is stored at " + libraryFile_.location() +
                       " could not be read or kept aside",
                   LogCategory::prompt);
        if (done) done(SaveOutcome::failed);
        return;
    }
    if (move_ == MoveFromPreferences::awaitingWrite) move_ = MoveFromPreferences::writeQueued;
    // The writing thread encodes a copy of its own, so the list may change meanwhile.
    auto job = std::make_shared<SaveJob>();
    job->snapshot = std::make_shared<const std::vector<Prompt>>(prompts);
    job->count = prompts.size();
    job->tag = tag;
    job->atQuit = atQuit;
    job->mergesTaken = mergesTaken_;
    lastSave_ = job;
    libraryFile_.save(
        {[state = writing_, job] { return job->mergesTaken == state->mergesWritten; },
         [job, location = libraryFile_.location()] { return encodedReporting(*job->snapshot, location); },
         [state = writing_, job](std::string theirs) { return mergeOnWritingThread(*state, *job, std::move(theirs)); },
         [state = writing_, job](bool merged) { writtenOnWritingThread(*state, *job, merged); }},
        lifetime_.guard([this, job, done = std::move(done)](const FileSaveOutcome& outcome) {
            if (!job->handled) saveEnded(*job, outcome);
            if (done) done(outcome.state);
        }));
}

MergeDecision PromptPersistenceService::mergeOnWritingThread(WritingState& state, SaveJob& job, std::string bytes) {
    const std::string location = state.file.location();
    // Of the other program's prompts, only those it changed since the base are kept.
    TheirLibrary theirs;
    DecodedLibrary decoded =
        decodePrompts(bytes, [&](const Prompt& prompt) { return theirs.note(prompt, state.fileBase); });
    if (decoded.unreadable) {
        job.problem = decoded.problems.front();
        return unparsedVersion(job.atQuit, [&] { return encodedReporting(*job.snapshot, location); });
    }
    bool kept = true;
    reportUnreadPrompts(decoded, "at " + location, [&] { return keepAsideMessage(state.file, bytes, Source::file, kept); });
    if (!kept) {
        job.problem = "what could not be read of it could not be kept aside";
        return {MergeDecision::Action::waitForWriter, {}};
    }
    std::string().swap(bytes);
    for (const auto& id : decoded.unreadIds) theirs.noteUnread(id);
    theirs.changed = std::move(decoded.prompts);
    theirs.giveCopiesNewIds(state.uuids);
    MergedLibrary merged = mergeLibraries(state.fileBase, theirs, *job.snapshot);
    logInfo(changedElsewhereAt(location) + "; merged its " + std::to_string(theirs.ids.size()) +
                " prompts with the changes made here",
            LogCategory::prompt);
    theirs = {};
    reportConflicts(state.file, merged.conflicts);
    std::string text = encodedReporting(mergedView(*job.snapshot, merged), location);
    auto result = std::make_shared<MergedSave>(MergedSave{std::move(merged), job.tag});
    std::lock_guard lock(state.mutex);
    state.unpublished = std::move(result);
    return {MergeDecision::Action::write, std::move(text)};
}

void PromptPersistenceService::writtenOnWritingThread(WritingState& state, SaveJob& job, bool merged) {
    if (!merged) {
        state.fileBase = LibraryBase(*job.snapshot);
        return;
    }
    std::lock_guard lock(state.mutex);
    // Made now, once the merged library's text is gone.
    state.fileBase = LibraryBase(mergedView(*job.snapshot, state.unpublished->merged));
    ++state.mergesWritten;
}

std::shared_ptr<MergedSave> PromptPersistenceService::takeUnpublishedMerge() {
    std::shared_ptr<MergedSave> merged;
    {
        std::lock_guard lock(writing_->mutex);
        if (writing_->mergesWritten == mergesTaken_) return nullptr;
        merged = std::move(writing_->unpublished);
    }
    ++mergesTaken_;
    return merged;
}

void PromptPersistenceService::reportMergeConflicts(const std::vector<MergeConflict>& conflicts) {
    reportConflicts(libraryFile_, conflicts);
}

void PromptPersistenceService::saveEnded(SaveJob& job, const FileSaveOutcome& outcome) {
    job.handled = true;
    job.snapshot.reset();
    const std::string location = libraryFile_.location();
    if (outcome.removedElsewhere) {
        reportDataProblem("Another program removed the prompt library at " + location +
                              " since Quorvel read or saved it; the library is saved there again",
                          LogCategory::prompt);
    }
    if (outcome.keptAside) {
        reportDataProblem(changedElsewhereAt(location) + ", and it cannot be read (" + job.problem +
                              ") at quit; kept the library as stored in " + *outcome.keptAside +
                              " and saved the library of this run",
                          LogCategory::prompt);
    }
    switch (outcome.state) {
        case SaveOutcome::merged:
            // What is saved now is not the entry of the preferences alone: it stays there.
            move_ = MoveFromPreferences::none;
            [[fallthrough]];
        case SaveOutcome::written:
            notices_.written();
            logDebug("Saved " + std::to_string(job.count) + " prompts to storage", LogCategory::prompt);
            finishMoveFromPreferences();
            return;
        case SaveOutcome::superseded: return;
        case SaveOutcome::readOnly:
        case SaveOutcome::waitForWriter:
        case SaveOutcome::refused:
        case SaveOutcome::failed: reportUnsaved(outcome, job.problem); return;
    }
}

void PromptPersistenceService::reportUnsaved(const FileSaveOutcome& outcome, const std::string& problem) {
    const std::string location = libraryFile_.location();
    switch (outcome.state) {
        case SaveOutcome::readOnly:
            if (!notices_.firstTime(SaveNotices::Problem::readOnly)) return;
            reportDataProblem("The prompt library in " + location +
                                  " is read-only; changes to prompts are saved once it can be written",
                              LogCategory::prompt);
            return;
        case SaveOutcome::waitForWriter:
            if (!notices_.firstTime(SaveNotices::Problem::awaitingWriter)) return;
            reportDataProblem(changedElsewhereAt(location) + ", and it cannot be read (" + problem +
                                  "); left it as it is, and the changes made here are saved once it can be read",
                              LogCategory::prompt);
            return;
        case SaveOutcome::refused:
            if (!notices_.firstTime(SaveNotices::Problem::refused)) return;
            reportDataProblem("Could not save the prompt library to " + location + " (" + outcome.reason +
                                  "); left it as it is, and the changes made here are saved once it can be",
                              LogCategory::prompt);
            return;
        case SaveOutcome::failed:
            reportDataProblem("Could not save the prompt library to " + location + ": " + outcome.reason,
                              LogCategory::prompt);
            return;
        default: return;
    }
}

void PromptPersistenceService::finishMoveFromPreferences() {
    if (move_ != MoveFromPreferences::writeQueued) return;
    move_ = MoveFromPreferences::none;
    preferences_.remove(key(promptsKey));
    logInfo("Moved the prompt library from the preferences to " + libraryFile_.location(), LogCategory::prompt);
}

SaveOutcome PromptPersistenceService::waitForWrites() {
    const FileSaveOutcome outcome = libraryFile_.waitForSaves();
    // At quit the completions on the main loop never run: the last save is reported here.
    if (lastSave_ && !lastSave_->handled) saveEnded(*lastSave_, outcome);
    if (saveRefused_) return SaveOutcome::failed;
    return outcome.state;
}

std::vector<Prompt> PromptPersistenceService::loadPrompts() {
    if (libraryFile_.isReadOnly()) reportUnsaved(FileSaveOutcome::endedAs(SaveOutcome::readOnly), {});
    const LibraryFile::Contents contents = libraryFile_.read();
    std::optional<std::vector<Prompt>> loaded;
    switch (contents.state) {
        case LibraryFile::Contents::State::missing: loaded = loadFromPreferences(); break;
        case LibraryFile::Contents::State::unreadable:
            canSave_ = false;
            reportDataProblem("Could not read the prompt library at " + libraryFile_.location() + " (" +
                                  contents.error + "); left it as it is, and changes to prompts will not be saved",
                              LogCategory::prompt);
            break;
        case LibraryFile::Contents::State::read:
            loaded = readLibrary(contents.bytes, Source::file, "started afresh");
            canSave_ = !copyFailed_;
            loadedFromFile_ = loaded.has_value();
            // What a merge with another program's later version of the file starts from.
            if (loaded) writing_->fileBase = LibraryBase(*loaded);
            break;
    }
    if (!loaded) return {};
    if (finishLoading(*loaded, uuids_)) savePrompts(*loaded);
    logInfo("Loaded " + std::to_string(loaded->size()) + " prompts from storage", LogCategory::prompt);
    return std::move(*loaded);
}

bool PromptPersistenceService::finishLoading(std::vector<Prompt>& prompts, UuidSource& uuids) {
    giveDuplicatesNewIds(prompts, uuids);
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
    reportUnreadPrompts(decoded, whereStored(source), [&] { return keepAside(bytes, source); });
    return std::move(decoded.prompts);
}

void PromptPersistenceService::reportUnreadPrompts(const DecodedLibrary& decoded, const std::string& where,
                                                   const std::function<std::string()>& keepAside) {
    if (!decoded.problems.empty()) {
        for (const std::string& problem : decoded.problems) {
            logError("Failed to load a prompt: " + problem, LogCategory::prompt);
        }
        reportDataProblem("Set aside " + std::to_string(decoded.problems.size()) + " prompt(s) of the library " +
                              where + " that could not be read (" + decoded.problems.front() + "); " + keepAside(),
                          LogCategory::prompt);
    } else if (decoded.repairedUtf8) {
        reportDataProblem("Repaired invalid UTF-8 in the prompt library " + where + "; " + keepAside(),
                          LogCategory::prompt);
    }
}

std::string PromptPersistenceService::whereStored(Source source) const {
    return source == Source::file ? "at " + libraryFile_.location() : "in the preferences (" + key(promptsKey) + ")";
}

std::string PromptPersistenceService::keepAside(std::string_view bytes, Source source) {
    bool kept = true;
    std::string message = keepAsideMessage(libraryFile_, bytes, source, kept);
    if (!kept) copyFailed_ = true;
    return message;
}

std::string PromptPersistenceService::keepAsideMessage(LibraryFile& file, std::string_view bytes, Source source,
                                                       bool& kept) {
    std::string error;
    // The file itself, not the bytes read: a program still writing it goes on writing into what is kept.
    const auto copy = source == Source::file ? file.keepAside(error) : file.keepCopy(bytes, "unreadable", error);
    kept = copy.has_value();
    if (copy) return "kept the library as stored in " + *copy;
    return "could not keep a copy of it (" + error + "), so changes to prompts will not be saved over it";
}

std::string PromptPersistenceService::keepPreferencesCopy() {
    std::string error;
    if (const auto copy = preferences_.keepCopyAsRead(error)) return "kept the settings as stored in " + *copy;
    return "could not keep a copy of the settings (" + error + ")";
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

std::optional<std::int64_t> PromptPersistenceService::defaultsVersion() const {
    return preferences_.integer(key(defaultsVersionKey));
}

void PromptPersistenceService::saveDefaultsVersion(std::int64_t version) {
    preferences_.set(key(defaultsVersionKey), version);
}

}  // namespace quorvel
