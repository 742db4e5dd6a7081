#include "JsonFilePreferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "common/Json.h"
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
                const QByteArray bytes(reinterpret_cast<const char*>(stored.data()), static_cast<qsizetype>(stored.size()));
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
    if (json.is_number_integer()) return json.get<std::int64_t>();
    if (json.is_object() && json.size() == 1 && json.contains(kDataMember) && json[kDataMember].is_string()) {
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(json[kDataMember].get<std::string>()));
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
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

JsonFilePreferences::JsonFilePreferences(MainLoop& loop, fs::path file) : Preferences(loop), loop_(loop), file_(std::move(file)) {
    load();
}

JsonFilePreferences::~JsonFilePreferences() { flush(); }

fs::path JsonFilePreferences::defaultPath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    if (configHome && *configHome) {
        base = configHome;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home ? home : ".") / ".config";
    }
    return base / "quorvel" / "preferences.json";
}

void JsonFilePreferences::load() {
    std::error_code error;
    if (!fs::exists(file_, error)) return;
    std::ifstream input(file_, std::ios::binary);
    if (!input) {
        moveAside("cannot be read");
        return;
    }
    std::stringstream content;
    content << input.rdbuf();
    const auto parsed = parseJson(content.str());
    if (!parsed || !parsed->is_object()) {
        moveAside("is not a JSON object");
        return;
    }
    for (const auto& [key, json] : parsed->items()) {
        if (auto value = fromJson(json)) {
            values_[key] = std::move(*value);
        } else {
            logWarning("Ignoring preference '" + key + "' of an unknown type", LogCategory::settings);
        }
    }
}

void JsonFilePreferences::moveAside(const std::string& reason) {
    fs::path aside = file_;
    aside += ".unreadable-" + timestampForFileName();
    for (int attempt = 1; fs::exists(aside); ++attempt) {
        aside = file_;
        aside += ".unreadable-" + timestampForFileName() + "-" + std::to_string(attempt);
    }
    std::error_code error;
    fs::rename(file_, aside, error);
    if (error) {
        // Keep the file where it is and never write over it in this run.
        logError("Preferences file " + file_.string() + " " + reason + " and could not be moved aside (" +
                     error.message() + "); settings will not be saved",
                 LogCategory::settings);
        file_.clear();
        return;
    }
    logWarning("Preferences file " + file_.string() + " " + reason + "; kept it as " + aside.string() +
                   " and started from defaults",
               LogCategory::settings);
}

std::optional<PreferenceValue> JsonFilePreferences::readValue(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void JsonFilePreferences::writeValue(const std::string& key, PreferenceValue value) {
    values_[key] = std::move(value);
    scheduleSave();
}

void JsonFilePreferences::removeValue(const std::string& key) {
    if (values_.erase(key) > 0) scheduleSave();
}

void JsonFilePreferences::scheduleSave() {
    dirty_ = true;
    if (savePosted_) return;
    savePosted_ = true;
    loop_.post(lifetime_.guard([this] {
        savePosted_ = false;
        flush();
    }));
}

void JsonFilePreferences::flush() {
    if (!dirty_ || file_.empty()) return;
    if (save()) dirty_ = false;
}

bool JsonFilePreferences::save() {
    Json document = Json::object();
    for (const auto& [key, value] : values_) document[key] = toJson(value);
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    const fs::path directory = file_.parent_path();
    std::error_code error;
    fs::create_directories(directory, error);
    ::chmod(directory.c_str(), 0700);

    std::string temporary = (directory / (file_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());  // created with mode 0600
    if (fd < 0) {
        logError("Cannot save preferences to " + directory.string() + ": " + std::strerror(errno), LogCategory::settings);
        return false;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        logError("Cannot save preferences to " + file_.string() + ": " + std::strerror(errno), LogCategory::settings);
        ::unlink(temporary.c_str());
        return false;
    }
    syncDirectory(directory);
    return true;
}

}  // namespace quorvel
