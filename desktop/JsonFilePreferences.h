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
// Nothing the user has is lost or silently replaced: a file that cannot be parsed at
// start is kept aside and the program starts from defaults; invalid UTF-8 and lone
// surrogate escapes are repaired on reading, the original kept aside; every value is written back
// as the text it was read as until it is changed, among them those of types this class
// does not model (byte data unless it is {"data": "<base64>"} alone, strictly decodable,
// whole numbers beyond 64 bits, numbers beyond double range). Arrays and
// objects nested deeper than maxJsonNesting make a file unreadable. The file is written
// one member a line, so a save never grows faster than what it holds. A read-only file
// or folder is left alone and nothing is saved. A failed save stays pending and is
// tried again, ever less often. Every such problem is reported (log and standard error).
// Only a regular file is read, never waiting on it: anything else, at start or later,
// cannot be read and is never replaced.
//
// A file is kept aside under a second name, so a program still writing into it goes on
// writing into what is kept. A save compares the file's device, inode, size and
// modification and status-change times with those last read or saved here; where any
// differs, the file is read again. The same bytes as then (a touch, our own second name)
// are no change, and the bytes about to be saved are taken as saved. Other bytes are
// another program's change: its settings are read, and the settings changed here since
// the last save are applied over them. Such a file that cannot be parsed (a writer
// still writing) is left as it is, with the settings in memory and the changes pending,
// and read again on the retries; at flush() it is kept aside and this run's settings
// are saved in its place. A save whose bytes the file holds already writes nothing.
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

    // Saves pending writes now, as at quit. False when they could not be written (the failure is reported).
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
    // Finds the file's final target, whether it is read-only, and removes stale temporaries.
    void locate();
    // Reports a file that cannot be read at all, and refuses to save over it.
    void refuseUnreadable(const std::string& error);
    // Takes the settings from a file's bytes; answers what makes them unreadable, or none
    // (and the settings are as they were).
    std::optional<std::string> readSettings(std::string bytes);
    void readDocument(const Json& document, std::string_view text);
    // Reports a problem with the file and keeps it aside; `outcome` says what follows.
    void keepAside(const std::string& problem, const std::string& outcome, const std::string& outcomeIfNotKept = {});
    bool savesAllowed() const { return !readOnly_ && !savesRefused_; }
    void scheduleSave();
    void saveScheduled();
    std::optional<std::string> save(bool atQuit);
    std::string documentText() const;
    bool readChangedFile(const std::string& ours, bool atQuit);
    bool waitForWriter(const std::string& problem, const FileVersion& version, std::string bytes, bool atQuit);
    // The settings changed here since the last save; none for a removed one.
    std::map<std::string, std::optional<PreferenceValue>> unsavedValues() const;
    void applyOver(std::map<std::string, std::optional<PreferenceValue>> unsaved);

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
    // The file's bytes as last read or saved here; none when there was no file.
    std::optional<std::string> known_;
    // The file's bytes as read, until a save replaces it.
    std::optional<std::string> asRead_;
    // Where a copy of the file as read was kept.
    std::optional<std::string> copyAsRead_;
    bool readOnly_ = false;
    // Set when a file that could not be read could not be kept aside either: it is never written over.
    bool savesRefused_ = false;
    // Set while a file another program changed cannot be parsed yet: the save waits for it.
    bool awaitingReadableFile_ = false;
    bool dirty_ = false;
    bool savePosted_ = false;
    bool lastFlushFailed_ = false;
    Milliseconds retryDelay_ = firstRetryDelay;
    TimerHandle retry_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
