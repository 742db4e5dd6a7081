#include "JsonFilePreferences.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <limits>

#include "AtomicFile.h"
#include "ConfigurationFolder.h"
#include "common/Utf8.h"
#include "foundation/LogService.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Byte data has no JSON type of its own: it is stored as {"data": "<base64>"}.
constexpr const char* kDataMember = "data";
// Temporary files of a save are named "<file>.saving-XXXXXX" beside the file they replace.
constexpr const char* kTemporaryMarker = ".saving-";
// Looks at the file a save takes before it gives up until the next try: another
// program's change read again, our own second name for the file, and the write.
constexpr int kLooksPerSave = 4;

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

JsonFilePreferences::JsonFilePreferences(MainLoop& loop, fs::path file)
    : Preferences(loop), loop_(loop), file_(std::move(file)) {
    load();
}

JsonFilePreferences::~JsonFilePreferences() {
    // A final flush that failed has been reported already; trying again here would only repeat it.
    if (!lastFlushFailed_) flush();
}

void JsonFilePreferences::load() {
    locate();
    std::string original;
    bool missing = false;
    const std::string error = readWholeFile(target_, original, missing, version_);
    if (missing) return;
    if (!error.empty()) {
        refuseUnreadable(error);
        return;
    }
    known_ = original;
    if (const auto problem = readSettings(std::move(original))) keepAside(*problem, "started from defaults");
}

void JsonFilePreferences::locate() {
    target_ = finalTarget(file_);
    // A missing file or folder is not read-only: it will be created.
    readOnly_ = isMarkedReadOnly(target_) || isMarkedReadOnly(target_.parent_path());
    if (readOnly_) {
        reportDataProblem("The settings in " + file_.string() + " are read-only; changes will not be saved",
                          LogCategory::settings);
    } else {
        // Only one process uses the file, so every temporary file beside it is left from a crash.
        removeStaleTemporaries(target_, kTemporaryMarker);
    }
}

void JsonFilePreferences::refuseUnreadable(const std::string& error) {
    reportDataProblem(
        "The settings file " + file_.string() + " cannot be read (" + error + "); changes will not be saved over it",
        LogCategory::settings);
    savesRefused_ = true;
}

std::optional<std::string> JsonFilePreferences::readSettings(std::string bytes) {
    std::string text = repairedUtf8(bytes);
    const bool repaired = replaceLoneSurrogateEscapes(text) || !isValidUtf8(bytes);
    std::string problem;
    const auto parsed = parseJson(text, &problem);
    if (!parsed) return "cannot be read as JSON (" + problem + ")";
    if (!parsed->is_object()) return "is not a JSON object";
    values_.clear();
    textsAsRead_.clear();
    if (repaired) keepAside("holds bytes that are not UTF-8 text", "read it with those bytes replaced");
    readDocument(*parsed, text);
    asRead_ = std::move(bytes);
    return std::nullopt;
}

void JsonFilePreferences::readDocument(const Json& document, std::string_view text) {
    for (const auto& [key, valueText] : jsonMemberTexts(text)) {
        if (auto value = fromJson(document.at(key), valueText)) values_[key] = std::move(*value);
        textsAsRead_[key] = std::string(valueText);
    }
}

// Keeps the file aside under a second name, since the next save replaces it: a program
// still writing into it goes on writing into what is kept. Where that cannot be done, the
// file is never written over in this run.
void JsonFilePreferences::keepAside(const std::string& problem, const std::string& outcome,
                                    const std::string& outcomeIfNotKept) {
    const std::string what = "The settings file " + file_.string() + " " + problem;
    if (readOnly_) {
        reportDataProblem(what + "; " + outcome, LogCategory::settings);
        return;
    }
    std::string error;
    if (const auto aside = linkAside(target_, error)) {
        reportDataProblem(what + "; kept it as " + aside->string() + " and " + outcome, LogCategory::settings);
        copyAsRead_ = aside->string();
        return;
    }
    reportDataProblem(
        what + " and could not be kept aside (" + error + "); " +
            (outcomeIfNotKept.empty() ? outcome + ", and changes will not be saved over it" : outcomeIfNotKept),
        LogCategory::settings);
    savesRefused_ = true;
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
    if (const auto aside = writeAsideCopy(file_, *asRead_, "unreadable", error)) copyAsRead_ = aside->string();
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
    // While a failed save waits for its retry, later writes wait with it.
    if (savePosted_ || retry_.isActive()) return;
    savePosted_ = true;
    loop_.post(lifetime_.guard([this] {
        savePosted_ = false;
        saveScheduled();
    }));
}

void JsonFilePreferences::saveScheduled() {
    if (!dirty_ || !savesAllowed()) return;
    if (const auto error = save(false)) {
        reportDataProblem("Could not save the settings to " + target_.string() + " (" + *error + "); trying again in " +
                              std::to_string(retryDelay_.count() / 1000) + " s",
                          LogCategory::settings);
    } else if (!awaitingReadableFile_) {
        dirty_ = false;
        retryDelay_ = firstRetryDelay;
        return;
    }
    retry_ = loop_.postAfter(retryDelay_, lifetime_.guard([this] { saveScheduled(); }));
    retryDelay_ = std::min(retryDelay_ * 2, longestRetryDelay);
}

bool JsonFilePreferences::flush() {
    if (!dirty_ || !savesAllowed()) return true;
    if (const auto error = save(true)) {
        reportDataProblem("Could not save the settings to " + target_.string() + " (" + *error + ")",
                          LogCategory::settings);
        lastFlushFailed_ = true;
        return false;
    }
    retry_.cancel();
    dirty_ = false;
    retryDelay_ = firstRetryDelay;
    return true;
}

// Writes everything to a temporary file beside the target and renames it over the
// target; answers what failed, or none. A file another program changed since it was read
// or saved here is read again first, and looked at again after that.
std::optional<std::string> JsonFilePreferences::save(bool atQuit) {
    for (int look = 0; look < kLooksPerSave; ++look) {
        const std::string text = documentText();
        if (currentVersion(file_) != version_) {
            if (!readChangedFile(text, atQuit)) return std::nullopt;
            continue;
        }
        if (known_ == text) {
            unsaved_.clear();
            return std::nullopt;
        }
        const Replacement replacement = replaceFile(target_, text, kTemporaryMarker, version_);
        switch (replacement.outcome) {
            case Replacement::Outcome::failed: return replacement.error;
            case Replacement::Outcome::targetChanged: continue;
            case Replacement::Outcome::replaced: break;
        }
        version_ = replacement.version;
        known_ = text;
        asRead_.reset();
        unsaved_.clear();
        return std::nullopt;
    }
    return "another program changed it again while it was read";
}

std::string JsonFilePreferences::documentText() const {
    std::map<std::string, std::string> members = textsAsRead_;
    for (const auto& [key, value] : values_) members.try_emplace(key, dumpJson(toJson(value)));
    return jsonObjectText(members);
}

// Reads the file another program changed since it was read or saved here: answers false
// when the save is to wait for it, or cannot be made. Only other bytes are a change:
// after a touch, or a save of the same bytes, the save goes ahead as usual. Settings read
// again take the ones changed here since the last save.
bool JsonFilePreferences::readChangedFile(const std::string& ours, bool atQuit) {
    locate();
    if (readOnly_) return false;
    std::string bytes;
    bool missing = false;
    FileVersion version;
    if (const std::string error = readWholeFile(target_, bytes, missing, version); !error.empty() && !missing) {
        refuseUnreadable(error);
        return false;
    }
    std::optional<std::string> held;
    if (!missing) held = std::move(bytes);
    if (held != known_ && held != ours) {
        const auto unsaved = unsavedValues();
        if (!held) {
            values_.clear();
            textsAsRead_.clear();
        } else if (const auto problem = readSettings(*held)) {
            return waitForWriter(*problem, version, std::move(*held), atQuit);
        }
        applyOver(unsaved);
    }
    awaitingReadableFile_ = false;
    version_ = version;
    known_ = std::move(held);
    return savesAllowed();
}

// The file another program changed cannot be parsed, as while it is still being written:
// it is left as it is, and read again at the next try. At quit it is kept aside instead,
// and this run's settings are saved in its place.
bool JsonFilePreferences::waitForWriter(const std::string& problem, const FileVersion& version, std::string bytes,
                                        bool atQuit) {
    if (!atQuit) {
        if (!awaitingReadableFile_) {
            reportDataProblem("The settings file " + file_.string() + " " + problem +
                                  " after another program changed it; left it as it is, and the settings changed here "
                                  "are saved once it can be read",
                              LogCategory::settings);
        }
        awaitingReadableFile_ = true;
        return false;
    }
    awaitingReadableFile_ = false;
    keepAside(problem + " at quit, after another program changed it", "saved the settings of this run in its place",
              "the settings of this run are not saved over it");
    version_ = version;
    known_ = std::move(bytes);
    return savesAllowed();
}

std::map<std::string, std::optional<PreferenceValue>> JsonFilePreferences::unsavedValues() const {
    std::map<std::string, std::optional<PreferenceValue>> unsaved;
    for (const std::string& key : unsaved_) unsaved[key] = readValue(key);
    return unsaved;
}

// Applies the settings changed here since the last save over those read again.
void JsonFilePreferences::applyOver(std::map<std::string, std::optional<PreferenceValue>> unsaved) {
    reportDataProblem("Another program changed the settings file " + file_.string() +
                          " since Quorvel read or saved it; read it again and applied the " +
                          std::to_string(unsaved.size()) + " setting(s) changed here since over it",
                      LogCategory::settings);
    for (auto& [key, value] : unsaved) {
        textsAsRead_.erase(key);
        if (value) {
            values_[key] = std::move(*value);
        } else {
            values_.erase(key);
        }
    }
    announceChange();
}

}  // namespace quorvel
