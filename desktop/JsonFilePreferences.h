#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "AtomicFile.h"
#include "common/Json.h"
#include "common/LifetimeGuard.h"
#include "platform/Preferences.h"

namespace quorvel {

// The settings database as one JSON object in a file of the user's own. Writes of one
// loop turn are saved together, by atomic replacement of the file (through a symbolic
// link to its target, which keeps its mode); flush() saves at once (at exit).
//
// Nothing the user has is lost or silently replaced: a file that cannot be parsed is
// kept aside and the program starts from defaults; invalid UTF-8 and lone surrogate
// escapes are repaired on reading, the original kept aside; every value is written back
// as the text it was read as until it is changed, among them those of types this class
// does not model (byte data unless it is {"data": "<base64>"} alone, strictly decodable,
// whole numbers beyond 64 bits, numbers beyond double range). Arrays and
// objects nested deeper than maxJsonNesting make a file unreadable. The file is written
// one member a line, so a save never grows faster than what it holds. A read-only file
// or folder is left alone and nothing is saved. A failed save stays pending and is
// tried again, ever less often. Every such problem is reported (log and standard error).
//
// A file is kept aside under a second name, so a program still writing into it goes on
// writing into what is kept. A file that another program changed since it was read or
// saved here is read again before a save, as at start, and the settings changed here
// since the last save are applied over it.
//
// Only one process may use a file at a time (see InstanceLock): at start it removes
// the temporary files that a save interrupted by a crash left behind.
class JsonFilePreferences final : public Preferences {
public:
    static constexpr Milliseconds firstRetryDelay{1000};
    static constexpr Milliseconds longestRetryDelay{60000};

    JsonFilePreferences(MainLoop& loop, std::filesystem::path file);
    ~JsonFilePreferences() override;

    // The file's name in the configuration folder.
    static constexpr const char* fileName = "preferences.json";

    // Saves pending writes now. False when they could not be written (the failure is reported).
    bool flush();
    // True when the file or its folder is read-only: changes stay in memory.
    bool isReadOnly() const { return readOnly_; }
    const std::filesystem::path& file() const { return file_; }

    bool holdsUnreadable(const std::string& key) const override;
    // Possible until the first save replaces the file; one copy serves the whole run.
    std::optional<std::string> keepCopyAsRead(std::string& error) override;

protected:
    std::optional<PreferenceValue> readValue(const std::string& key) const override;
    void writeValue(const std::string& key, PreferenceValue value) override;
    void removeValue(const std::string& key) override;

private:
    void load();
    void readDocument(const Json& document, std::string_view text);
    void keepAside(const std::string& problem, const std::string& outcome);
    bool savesAllowed() const { return !readOnly_ && !savesRefused_; }
    void scheduleSave();
    void saveScheduled();
    std::optional<std::string> save();
    Replacement replace() const;
    void readAgain();

    MainLoop& loop_;
    std::filesystem::path file_;
    // Where saves go: the file, or the final target of a symbolic link at its place.
    std::filesystem::path target_;
    std::map<std::string, PreferenceValue> values_;
    // Top-level values by the JSON text they were read as, written back unchanged until
    // they are changed; values_ lacks those of types not modelled here.
    std::map<std::string, std::string> textsAsRead_;
    // Keys written or removed since the last save.
    std::set<std::string> unsaved_;
    // The file as last read or saved here: a save never replaces another version.
    FileVersion version_;
    // The file's bytes as read, until a save replaces it.
    std::optional<std::string> asRead_;
    // Where a copy of the file as read was kept.
    std::optional<std::string> copyAsRead_;
    bool readOnly_ = false;
    // Set when a file that could not be read could not be kept aside either: it is never written over.
    bool savesRefused_ = false;
    bool dirty_ = false;
    bool savePosted_ = false;
    bool lastFlushFailed_ = false;
    Milliseconds retryDelay_ = firstRetryDelay;
    TimerHandle retry_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
