#include "JsonFilePreferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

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
constexpr std::size_t kTemporarySuffixLength = 6;
// More symbolic links than this in a row are taken for a loop.
constexpr int kMaximumLinkHops = 40;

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

std::optional<PreferenceValue> fromJson(const Json& json) {
    if (json.is_string()) return json.get<std::string>();
    if (json.is_boolean()) return json.get<bool>();
    if (json.is_number_float()) return json.get<double>();
    if (json.is_number_integer()) {
        // A whole number beyond 64 bits is not modelled: it stays in the file as it was.
        if (const auto integer = jsonInteger(json)) return *integer;
        return std::nullopt;
    }
    if (json.is_object() && json.size() == 1 && json.contains(kDataMember) && json[kDataMember].is_string()) {
        const QByteArray bytes =
            QByteArray::fromBase64(QByteArray::fromStdString(json[kDataMember].get<std::string>()));
        return Bytes(bytes.begin(), bytes.end());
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

std::string timestampForFileName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string systemError() { return std::strerror(errno); }

// Reads the whole file into `content`; answers what failed, or an empty text.
std::string readAll(const fs::path& file, std::string& content) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return systemError();
    char buffer[65536];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    const std::string error = count < 0 ? systemError() : "";
    ::close(fd);
    return error;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file a chain of symbolic links at `path` ends in; `path` itself when it is no link.
fs::path finalTarget(fs::path path) {
    for (int hop = 0; hop < kMaximumLinkHops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(path, error)) return path;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return path;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

// Only one process uses the file, so every temporary file beside it is left from a crash.
void removeStaleTemporaries(const fs::path& target) {
    const std::string prefix = target.filename().string() + kTemporaryMarker;
    std::error_code error;
    for (fs::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() == prefix.size() + kTemporarySuffixLength && name.starts_with(prefix)) {
            ::unlink(entry->path().c_str());
        }
    }
}

// Writes `content` to a new file "<file>.unreadable-<time>" beside `file`; its path, or none.
std::optional<fs::path> writeAsideCopy(const fs::path& file, const std::string& content, std::string& error) {
    const std::string base = file.string() + ".unreadable-" + timestampForFileName();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path aside = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
        if (!written) error = systemError();
        if (::close(fd) == 0 && written) return aside;
        ::unlink(aside.c_str());
        return std::nullopt;
    }
    error = systemError();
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
        removeStaleTemporaries(target_);
    }

    std::error_code missing;
    if (!fs::exists(target_, missing)) return;
    std::string original;
    if (std::string error = readAll(target_, original); !error.empty()) {
        reportDataProblem("The settings file " + file_.string() + " cannot be read (" + error +
                              "); changes will not be saved over it",
                          LogCategory::settings);
        savesRefused_ = true;
        return;
    }

    const bool repaired = !isValidUtf8(original);
    const auto parsed = parseJson(repaired ? repairedUtf8(original) : original);
    if (!parsed || !parsed->is_object()) {
        keepAside(original, "is not a JSON object", "started from defaults");
        return;
    }
    if (repaired) keepAside(original, "holds bytes that are not UTF-8 text", "read it with those bytes replaced");
    readDocument(*parsed);
}

void JsonFilePreferences::readDocument(const Json& document) {
    for (const auto& [key, json] : document.items()) {
        if (auto value = fromJson(json)) {
            values_[key] = std::move(*value);
        } else {
            unmodelled_[key] = json;
        }
    }
}

// Keeps a copy of what was read, since the next save replaces the file. Where no copy
// can be made, the file is never written over in this run.
void JsonFilePreferences::keepAside(const std::string& content, const std::string& problem,
                                    const std::string& outcome) {
    const std::string what = "The settings file " + file_.string() + " " + problem;
    if (readOnly_) {
        reportDataProblem(what + "; " + outcome, LogCategory::settings);
        return;
    }
    std::string error;
    if (const auto aside = writeAsideCopy(file_, content, error)) {
        reportDataProblem(what + "; kept it as " + aside->string() + " and " + outcome, LogCategory::settings);
        return;
    }
    reportDataProblem(
        what + " and could not be kept aside (" + error + "); " + outcome + ", and changes will not be saved over it",
        LogCategory::settings);
    savesRefused_ = true;
}

std::optional<PreferenceValue> JsonFilePreferences::readValue(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void JsonFilePreferences::writeValue(const std::string& key, PreferenceValue value) {
    unmodelled_.erase(key);
    values_[key] = std::move(value);
    scheduleSave();
}

void JsonFilePreferences::removeValue(const std::string& key) {
    const bool removed = values_.erase(key) + unmodelled_.erase(key) > 0;
    if (removed) scheduleSave();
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
// target; answers what failed, or none.
std::optional<std::string> JsonFilePreferences::save() {
    Json document = Json::object();
    for (const auto& [key, json] : unmodelled_) document[key] = json;
    for (const auto& [key, value] : values_) document[key] = toJson(value);
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    const fs::path directory = target_.parent_path();
    if (std::string error = createFolders(directory); !error.empty()) return error;
    // A file that is already there keeps its mode; a new one is the user's alone.
    struct stat existing {};
    const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0600;

    std::string temporary = (directory / (target_.filename().string() + kTemporaryMarker + "XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return "cannot create a file in " + directory.string() + ": " + systemError();
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    std::string error = written ? "" : systemError();
    if (::close(fd) != 0 && error.empty()) error = systemError();
    if (error.empty() && ::rename(temporary.c_str(), target_.c_str()) != 0) error = systemError();
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncDirectory(directory);
    return std::nullopt;
}

}  // namespace quorvel
