#include "JsonFilePreferences.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/LogService.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Byte data has no JSON type of its own: it is stored as {"data": "<base64>"}.
constexpr const char* kDataMember = "data";

Json toJson(const PreferenceValue& value) {
    return std::visit(
        [](const auto& stored) -> Json {
            using T = std::decay_t<decltype(stored)>;
            if constexpr (std::is_same_v<T, Bytes>) {
                const QByteArray bytes(reinterpret_cast<const char*>(stored.data()),
                                       static_cast<qsizetype>(stored.size()));
                return Json{{kDataMember, bytes.toBase64().toStdString()}};
            } else {
                return Json(stored);
            }
        },
        value);
}

// Whether a number's text is written as a whole number, with neither fraction nor exponent.
bool isWholeNumberText(std::string_view text) { return text.find_first_of(".eE") == std::string_view::npos; }

// The value a member holds, from its JSON and the text it was written with.
std::optional<PreferenceValue> fromJson(const Json& json, std::string_view text) {
    if (json.is_string()) return json.get<std::string>();
    if (json.is_boolean()) return json.get<bool>();
    // A whole number beyond 64 bits is parsed as a floating-point number (which would
    // lose digits when written back): not modelled either.
    if (json.is_number_float() && isWholeNumberText(text)) return std::nullopt;
    // Nor is one beyond double range, which reads as an infinity.
    if (json.is_number_float() && !std::isfinite(json.get<double>())) return std::nullopt;
    if (json.is_number_float()) return json.get<double>();
    if (json.is_number_integer()) {
        // A whole number beyond 64 bits is not modelled: it stays in the file as it was.
        if (const auto integer = jsonInteger(json)) return *integer;
        return std::nullopt;
    }
    if (json.is_object() && json.size() == 1 && json.contains(kDataMember) && json[kDataMember].is_string()) {
        // Strictly: skipping a stray character would shift every byte after it.
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(json[kDataMember].get<std::string>()), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return Bytes(decoded.decoded.begin(), decoded.decoded.end());
    }
    if (json.is_array()) {
        StringList strings;
        for (const Json& element : json) {
            if (!element.is_string()) return std::nullopt;
            strings.push_back(element.get<std::string>());
        }
        return strings;
    }
    return std::nullopt;
}

}  // namespace

JsonFilePreferences::JsonFilePreferences(MainLoop& loop, fs::path file, FileSystem& files)
    : Preferences(loop),
      loop_(loop),
      file_(files, std::move(file), LogCategory::settings),
      retry_(loop, lifetime_.guard([this] { saveScheduled(); })) {
    load();
}

JsonFilePreferences::~JsonFilePreferences() {
    // A final flush that failed has been reported already; trying again here would only repeat it.
    if (!lastFlushFailed_) flush();
}

void JsonFilePreferences::load() {
    noteReadOnly(file_.isReadOnly());
    SharedFile::Read read = file_.readAtStart();
    switch (read.state) {
        case SharedFile::Read::State::missing: return;
        case SharedFile::Read::State::unreadable:
            reportDataProblem("The settings file " + file().string() + " cannot be read (" + read.error +
                                  "); started from defaults, and the settings changed here are saved once it can be "
                                  "read",
                              LogCategory::settings);
            return;
        case SharedFile::Read::State::read: break;
    }
    const ReadSettings settings = readSettings(std::move(read.bytes));
    if (settings.problem) {
        leaveToItsWriter(*settings.problem);
    } else if (settings.repaired) {
        keepAside("holds bytes that are not UTF-8 text", "read it with those bytes replaced");
    }
}

JsonFilePreferences::ReadSettings JsonFilePreferences::readSettings(std::string bytes) {
    bool repaired = false;
    const std::string text = repairedJsonText(bytes, repaired);
    std::string problem;
    const auto parsed = parseJson(text, &problem);
    if (!parsed) return {"cannot be read as JSON (" + problem + ")"};
    if (!parsed->is_object()) return {"is not a JSON object"};
    values_.clear();
    textsAsRead_.clear();
    readDocument(*parsed, text);
    asRead_ = std::move(bytes);
    return {std::nullopt, repaired};
}

void JsonFilePreferences::readDocument(const Json& document, std::string_view text) {
    for (const auto& [key, valueText] : jsonMemberTexts(text)) {
        if (auto value = fromJson(document.at(key), valueText)) values_[key] = std::move(*value);
        textsAsRead_[key] = std::string(valueText);
    }
}

// The file as read at start cannot be read, as while another program still writes it: the
// defaults are this run's settings, unsaved, and the save that follows finds the file as
// another program's version, left to its writer until it can be read and then merged.
void JsonFilePreferences::leaveToItsWriter(const std::string& problem) {
    file_.leaveToItsWriter();
    // Said here, once: the saves that find it so until it can be read say nothing more.
    notices_.firstTime(SaveNotices::Problem::awaitingWriter);
    reportDataProblem("The settings file " + file().string() + " " + problem +
                          "; left it as it is, as another program may still be writing it, and started from "
                          "defaults, which its settings replace once it can be read (those changed here meanwhile "
                          "are kept); should it still not be readable at quit, it is kept aside then",
                      LogCategory::settings);
    // What start-up stores meanwhile (the defaults it writes) is part of this run's version
    // at start, which the merge starts from: only what is changed after it wins over the file.
    loop_.post(lifetime_.guard([this] { unsaved_.clear(); }));
    scheduleSave();
}

// Keeps the file as read at start aside under a second name, since the next save replaces
// it: a program still writing into it goes on writing into what is kept. Where that cannot
// be done, nothing is saved over the file until it is.
void JsonFilePreferences::keepAside(const std::string& problem, const std::string& outcome) {
    const std::string what = "The settings file " + file().string() + " " + problem;
    if (readOnly_) {
        reportDataProblem(what + "; " + outcome, LogCategory::settings);
        notKeptAside_ = problem;
        return;
    }
    std::string error;
    if (const auto aside = file_.keepAside(error)) {
        reportDataProblem(what + "; kept it as " + aside->string() + " and " + outcome, LogCategory::settings);
        copyAsRead_ = aside->string();
        return;
    }
    reportDataProblem(what + " and could not be kept aside (" + error + "); " + outcome +
                          ", and changes will not be saved over it until it can be kept",
                      LogCategory::settings);
    notKeptAside_ = problem;
}

std::optional<std::string> JsonFilePreferences::keepAsideBeforeSaving() {
    if (!notKeptAside_ || file_.isReadOnly()) return std::nullopt;
    std::string error;
    if (const auto aside = file_.keepAside(error)) {
        reportDataProblem("The settings file " + file().string() + " " + *notKeptAside_ + "; kept it as " +
                              aside->string() + " before saving over it",
                          LogCategory::settings);
        copyAsRead_ = aside->string();
    } else if (std::error_code unused; fs::exists(file(), unused)) {
        return "it could not be kept aside: " + error;
    }
    notKeptAside_.reset();
    return std::nullopt;
}

bool JsonFilePreferences::holdsUnreadable(const std::string& key) const {
    return textsAsRead_.contains(key) && !values_.contains(key);
}

std::optional<std::string> JsonFilePreferences::keepCopyAsRead(std::string& error) {
    if (copyAsRead_) return copyAsRead_;
    if (!asRead_) {
        error = "there is no copy of the file as it was read";
        return std::nullopt;
    }
    if (const auto aside = file_.keepCopy(*asRead_, "unreadable", error)) copyAsRead_ = aside->string();
    return copyAsRead_;
}

std::optional<PreferenceValue> JsonFilePreferences::readValue(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void JsonFilePreferences::writeValue(const std::string& key, PreferenceValue value) {
    unsaved_.insert(key);
    textsAsRead_.erase(key);
    values_[key] = std::move(value);
    scheduleSave();
}

void JsonFilePreferences::removeValue(const std::string& key) {
    const bool removed = values_.erase(key) + textsAsRead_.erase(key) > 0;
    if (!removed) return;
    unsaved_.insert(key);
    scheduleSave();
}

void JsonFilePreferences::scheduleSave() {
    dirty_ = true;
    lastFlushFailed_ = false;
    // While a save waits for its retry, later writes wait with it.
    if (savePosted_ || retry_.isPending()) return;
    savePosted_ = true;
    loop_.post(lifetime_.guard([this] {
        savePosted_ = false;
        saveScheduled();
    }));
}

void JsonFilePreferences::saveScheduled() {
    if (!dirty_) return;
    const FileSaveOutcome outcome = save(false);
    if (outcome.state == FileSaveOutcome::State::written || outcome.state == FileSaveOutcome::State::merged) {
        dirty_ = false;
    }
    const std::optional<Milliseconds> delay = retry_.ended(outcome.state);
    // A refusal or failure says why; read-only and waiting for another program's writer were said already.
    if (delay && !outcome.reason.empty()) {
        reportDataProblem("Could not save the settings to " + file().string() + " (" + outcome.reason +
                              "); trying again in " + std::to_string(delay->count() / 1000) + " s",
                          LogCategory::settings);
    }
}

bool JsonFilePreferences::flush() {
    if (!dirty_) return true;
    const FileSaveOutcome outcome = save(true);
    switch (outcome.state) {
        case FileSaveOutcome::State::written:
        case FileSaveOutcome::State::merged:
            retry_.ended(outcome.state);
            dirty_ = false;
            return true;
        case FileSaveOutcome::State::readOnly: return true;
        case FileSaveOutcome::State::superseded:
        case FileSaveOutcome::State::waitForWriter:
        case FileSaveOutcome::State::refused:
        case FileSaveOutcome::State::failed: break;
    }
    reportDataProblem("Could not save the settings to " + file().string() + " (" + outcome.reason + ")",
                      LogCategory::settings);
    lastFlushFailed_ = true;
    return false;
}

// Saves every setting, merged with another program's version of the file where there is one.
FileSaveOutcome JsonFilePreferences::save(bool atQuit) {
    keptAsideBecause_.reset();
    FileSaveOutcome outcome;
    if (auto problem = keepAsideBeforeSaving()) {
        outcome = {FileSaveOutcome::State::refused, std::move(*problem), {}, false};
    } else {
        outcome = file_.save([this] { return documentText(); },
                             [this, atQuit](std::string theirs) { return mergeWith(theirs, atQuit); });
    }
    noteReadOnly(outcome.state == FileSaveOutcome::State::readOnly);
    if (outcome.keptAside && keptAsideBecause_) {
        reportDataProblem("The settings file " + file().string() + " " + keptAsideBecause_->problem + "; kept it as " +
                              *outcome.keptAside + " and " + keptAsideBecause_->outcome,
                          LogCategory::settings);
    }
    if (outcome.state == FileSaveOutcome::State::written || outcome.state == FileSaveOutcome::State::merged) {
        noteSaved(outcome);
    }
    return outcome;
}

void JsonFilePreferences::noteSaved(const FileSaveOutcome& outcome) {
    unsaved_.clear();
    asRead_.reset();
    notices_.written();
    if (outcome.removedElsewhere) {
        reportDataProblem("Another program removed the settings file " + file().string() +
                              "; saved every setting in memory there again",
                          LogCategory::settings);
    }
}

void JsonFilePreferences::noteReadOnly(bool readOnly) {
    if (readOnly && notices_.firstTime(SaveNotices::Problem::readOnly)) {
        reportDataProblem("The settings in " + file().string() +
                              " are read-only; changes to settings are saved once it can be written",
                          LogCategory::settings);
    }
    readOnly_ = readOnly;
}

std::string JsonFilePreferences::documentText() const {
    std::map<std::string, std::string> members = textsAsRead_;
    for (const auto& [key, value] : values_) members.try_emplace(key, dumpJson(toJson(value)));
    return jsonObjectText(members);
}

// Another program's version of the file: its settings, with the ones changed here since
// the last save applied over them.
MergeDecision JsonFilePreferences::mergeWith(std::string_view theirs, bool atQuit) {
    const auto unsaved = unsavedValues();
    const auto inMemory = values_;
    const ReadSettings settings = readSettings(std::string(theirs));
    if (settings.problem) return waitForWriter(*settings.problem, atQuit);
    applyOver(unsaved);
    announceChangesElsewhere(inMemory, values_);
    if (!settings.repaired) return {MergeDecision::Action::write, documentText()};
    keptAsideBecause_ = AsideReport{"holds bytes that are not UTF-8 text", "read it with those bytes replaced"};
    return {MergeDecision::Action::keepAsideAndWrite, documentText()};
}

// The file another program changed cannot be parsed, as while it is still being written.
MergeDecision JsonFilePreferences::waitForWriter(const std::string& problem, bool atQuit) {
    if (atQuit) {
        keptAsideBecause_ = AsideReport{problem + " at quit, after another program changed it",
                                        "saved the settings of this run in its place"};
    } else if (notices_.firstTime(SaveNotices::Problem::awaitingWriter)) {
        reportDataProblem("The settings file " + file().string() + " " + problem +
                              " after another program changed it; left it as it is, and the settings changed here "
                              "are saved once it can be read",
                          LogCategory::settings);
    }
    return unparsedVersion(atQuit, [this] { return documentText(); });
}

std::map<std::string, std::optional<PreferenceValue>> JsonFilePreferences::unsavedValues() const {
    std::map<std::string, std::optional<PreferenceValue>> unsaved;
    for (const std::string& key : unsaved_) unsaved[key] = readValue(key);
    return unsaved;
}

// Applies the settings changed here since the last save over those read again.
void JsonFilePreferences::applyOver(std::map<std::string, std::optional<PreferenceValue>> unsaved) {
    // None, where the file was left to its writer at start and nothing changed here since.
    const std::string applied = unsaved.empty() ? ""
                                                : " and applied the " + std::to_string(unsaved.size()) +
                                                      " setting(s) changed here since over it";
    reportDataProblem("Another program changed the settings file " + file().string() +
                          " since Quorvel read or saved it; read it again" + applied,
                      LogCategory::settings);
    for (auto& [key, value] : unsaved) {
        textsAsRead_.erase(key);
        if (value) {
            values_[key] = std::move(*value);
        } else {
            values_.erase(key);
        }
    }
}

}  // namespace quorvel
