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

    std::string original;
    bool missing = false;
    const std::string error = readWholeFile(target_, original, missing, version_);
    if (missing) return;
    if (!error.empty()) {
        reportDataProblem("The settings file " + file_.string() + " cannot be read (" + error +
                              "); changes will not be saved over it",
                          LogCategory::settings);
        savesRefused_ = true;
        return;
    }

    std::string text = repairedUtf8(original);
    const bool repaired = replaceLoneSurrogateEscapes(text) || !isValidUtf8(original);
    std::string problem;
    const auto parsed = parseJson(text, &problem);
    if (!parsed || !parsed->is_object()) {
        keepAside(parsed ? "is not a JSON object" : "cannot be read as JSON (" + problem + ")",
                  "started from defaults");
        return;
    }
    if (repaired) keepAside("holds bytes that are not UTF-8 text", "read it with those bytes replaced");
    readDocument(*parsed, text);
    asRead_ = std::move(original);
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
void JsonFilePreferences::keepAside(const std::string& problem, const std::string& outcome) {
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
        what + " and could not be kept aside (" + error + "); " + outcome + ", and changes will not be saved over it",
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
    if (const auto aside = writeAsideCopy(file_, *asRead_, error)) copyAsRead_ = aside->string();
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
    if (const auto error = save()) {
        reportDataProblem("Could not save the settings to " + target_.string() + " (" + *error + "); trying again in " +
                              std::to_string(retryDelay_.count() / 1000) + " s",
                          LogCategory::settings);
        retry_ = loop_.postAfter(retryDelay_, lifetime_.guard([this] { saveScheduled(); }));
        retryDelay_ = std::min(retryDelay_ * 2, longestRetryDelay);
        return;
    }
    dirty_ = false;
    retryDelay_ = firstRetryDelay;
}

bool JsonFilePreferences::flush() {
    if (!dirty_ || !savesAllowed()) return true;
    if (const auto error = save()) {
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
// or saved here is read again first.
std::optional<std::string> JsonFilePreferences::save() {
    Replacement replacement = replace();
    if (replacement.outcome == Replacement::Outcome::targetChanged) {
        readAgain();
        if (!savesAllowed()) return std::nullopt;
        replacement = replace();
    }
    switch (replacement.outcome) {
        case Replacement::Outcome::failed: return replacement.error;
        case Replacement::Outcome::targetChanged: return "another program changed it again while it was read";
        case Replacement::Outcome::replaced: break;
    }
    version_ = replacement.version;
    asRead_.reset();
    unsaved_.clear();
    return std::nullopt;
}

Replacement JsonFilePreferences::replace() const {
    std::map<std::string, std::string> members = textsAsRead_;
    for (const auto& [key, value] : values_) members.try_emplace(key, dumpJson(toJson(value)));
    return replaceFile(target_, jsonObjectText(members), kTemporaryMarker, version_);
}

// Loads the file as at start, then applies this run's changes since the last save over it.
void JsonFilePreferences::readAgain() {
    std::map<std::string, std::optional<PreferenceValue>> unsaved;
    for (const std::string& key : unsaved_) unsaved[key] = readValue(key);
    reportDataProblem("Another program changed the settings file " + file_.string() +
                          " since Quorvel read or saved it; read it again and applied the " +
                          std::to_string(unsaved.size()) + " setting(s) changed here since over it",
                      LogCategory::settings);
    values_.clear();
    textsAsRead_.clear();
    load();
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
