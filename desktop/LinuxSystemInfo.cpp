/*
 * Gathers what the program reports about itself and the system: version and build number from
 * build macros, the distribution's name from the first os-release file that opens, the locale from
 * QLocale and the size of Qt's primary screen. The os-release text is read and described once, in
 * the constructor; the other answers are looked up at each call.
 */
#include "LinuxSystemInfo.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <fstream>
#include <map>
#include <string>

namespace quorvel {

namespace {

// A value of an os-release line, without its quotes and with backslash escapes resolved.
std::string unquoted(std::string value) {
    // A value not wrapped in a matching pair of quotes is returned unchanged.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front()) {
        return value;
    }
    const char quote = value.front();
    std::string text;
    // Inside double quotes a backslash is dropped and the next character kept, so "a\"b" gives
    // a"b; a backslash just before the closing quote stays, and single quotes resolve no escapes.
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (quote == '"' && value[i] == '\\' && i + 2 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

std::map<std::string, std::string> readOsRelease(const std::vector<std::filesystem::path>& files) {
    std::map<std::string, std::string> fields;
    for (const auto& file : files) {
        std::ifstream input(file);
        if (!input) continue;
        for (std::string line; std::getline(input, line);) {
            const auto equals = line.find('=');
            // Comment lines and lines without '=' are skipped; a key that appears twice keeps its
            // last value.
            if (line.empty() || line.front() == '#' || equals == std::string::npos) continue;
            fields[line.substr(0, equals)] = unquoted(line.substr(equals + 1));
        }
        // Only the first file that opens is read, even when it holds no fields.
        break;
    }
    return fields;
}

std::string describeSystem(const std::map<std::string, std::string>& fields) {
    const auto field = [&](const char* name) {
        const auto found = fields.find(name);
        return found == fields.end() ? std::string() : found->second;
    };
    if (const std::string pretty = field("PRETTY_NAME"); !pretty.empty()) return pretty;
    std::string name = field("NAME");
    if (name.empty()) name = "Linux";
    // Without PRETTY_NAME, NAME=Debian and VERSION_ID=12 give "Debian 12"; with no fields at all
    // the answer is "Linux".
    if (const std::string version = field("VERSION_ID"); !version.empty()) name += " " + version;
    return name;
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(const std::vector<std::filesystem::path>& osReleaseFiles)
    : osVersion_(describeSystem(readOsRelease(osReleaseFiles))) {}

std::optional<std::string> LinuxSystemInfo::appVersion() const { return QUORVEL_VERSION; }

std::optional<std::string> LinuxSystemInfo::buildNumber() const { return QUORVEL_BUILD_NUMBER; }

std::string LinuxSystemInfo::localeIdentifier() const { return QLocale().name().toStdString(); }

std::optional<ScreenSize> LinuxSystemInfo::mainScreenSize() const {
    // Without a QGuiApplication there is no screen to ask, so there is no size.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const QRect frame = screen->geometry();
    return ScreenSize{static_cast<double>(frame.width()), static_cast<double>(frame.height())};
}

}  // namespace quorvel
