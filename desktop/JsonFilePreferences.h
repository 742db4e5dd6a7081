#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "PosixFileSystem.h"
#include "common/Json.h"
#include "common/LifetimeGuard.h"
#include "files/SaveNotices.h"
#include "files/SaveRetry.h"
#include "files/SharedFile.h"
#include "platform/Preferences.h"

namespace quorvel {

// The settings database as one JSON object in a file of the user's own. Writes of one
// loop turn are saved together, by atomic replacement of the file (through a symbolic
// link to its target, which keeps its mode); flush() saves at once (at exit). The file
// is shared with other programs by the rule of SharedFile.
//
// Nothing the user has is lost or silently replaced: a file that cannot be parsed at
// start, once a program still writing it has finished or stopped (see
// SharedFile::readAtStart), is left as it is, as such a file met later is (below): the
// program starts from defaults, its own settings, which a save merges with the file once
// it can be parsed; invalid UTF-8 and lone
// surrogate escapes are repaired on reading, the original kept aside; every value is written back
// as the text it was read as until it is changed, among them those of types this class
// does not model (byte data unless it is {"data": "<base64>"} alone, strictly decodable,
// whole numbers beyond 64 bits, numbers beyond double range). Arrays and
// objects nested deeper than maxJsonNesting make a file unreadable. The file is written
// one member a line, so a save never grows faster than what it holds. A read-only file
// or folder, as found at each save, is left alone and nothing is saved. A save not carried
// out, read-only, failed or refused, stays pending and is tried again (see SaveRetry).
// Every such problem is reported (log and standard error), a read-only file once.
// Only a regular file is read, never waiting on it: anything else, at start or later,
// cannot be read and is never replaced; the saves wait until it is a file again, or gone.
// A file is kept aside under a second name, so a program still writing into it goes on
// writing into what is kept; one that cannot be parsed and could not be kept aside is
// not saved over until it is.
//
// Another program's version of the file (see SharedFile) has its settings read, and the
// settings changed here since the last save are applied over them; the keys whose values
// came from it (removed ones too) are announced through changedElsewhere. Such a file that
// cannot be parsed (a writer still writing) is left as it is, with the settings in memory
// and the changes pending, and read again on the retries; at flush() it is kept aside and
// this run's settings are saved in its place. A file another program removed is saved
// again with every setting in memory. At start, the temporary files an interrupted save
// left behind are removed: those no program is still writing.
class JsonFilePreferences final : public Preferences {
public:
    // `files`: the file system the file is on.
    JsonFilePreferences(MainLoop& loop, std::filesystem::path file, FileSystem& files = PosixFileSystem::shared());
    ~JsonFilePreferences() override;

    // The file's name in the configuration folder.
    static constexpr const char* fileName = "preferences.json";

    // Saves pending writes now, as at quit. False when they could not be written (the failure is reported).
    bool flush();
    // True when the file or its folder was read-only at the last look: changes stay in memory.
    bool isReadOnly() const { return readOnly_; }
    const std::filesystem::path& file() const { return file_.path(); }

    bool holdsUnreadable(const std::string& key) const override;
    // Possible until the first save replaces the file; one copy serves the whole run.
    std::optional<std::string> keepCopyAsRead(std::string& error) override;

protected:
    std::optional<PreferenceValue> readValue(const std::string& key) const override;
    void writeValue(const std::string& key, PreferenceValue value) override;
    void removeValue(const std::string& key) override;

private:
    // A problem with the file that has it kept aside, and what follows.
    struct AsideReport {
        std::string problem;
        std::string outcome;
    };
    // Settings read from a file's bytes.
    struct ReadSettings {
        std::optional<std::string> problem;  // what makes them unreadable, if anything
        bool repaired = false;               // bytes that are not UTF-8 text were replaced
    };

    void load();
    // Takes the settings from a file's bytes; when they are unreadable, the settings are as they were.
    ReadSettings readSettings(std::string bytes);
    void readDocument(const Json& document, std::string_view text);
    // The file as read at start cannot be read (`problem`): left to its writer, and merged once it can be.
    void leaveToItsWriter(const std::string& problem);
    // Reports a problem with the file as read at start and keeps it aside; `outcome` says what follows.
    void keepAside(const std::string& problem, const std::string& outcome);
    // Keeps the file aside where that could not be done when it was read; answers why it still cannot be.
    std::optional<std::string> keepAsideBeforeSaving();
    void scheduleSave();
    void saveScheduled();
    FileSaveOutcome save(bool atQuit);
    void noteSaved(const FileSaveOutcome& outcome);
    void noteReadOnly(bool readOnly);
    std::string documentText() const;
    MergeDecision mergeWith(std::string_view theirs, bool atQuit);
    MergeDecision waitForWriter(const std::string& problem, bool atQuit);
    // The settings changed here since the last save; none for a removed one.
    std::map<std::string, std::optional<PreferenceValue>> unsavedValues() const;
    void applyOver(std::map<std::string, std::optional<PreferenceValue>> unsaved);

    MainLoop& loop_;
    SharedFile file_;
    std::map<std::string, PreferenceValue> values_;
    // Top-level values by the JSON text they were read as, written back unchanged until
    // they are changed; values_ lacks those of types not modelled here.
    std::map<std::string, std::string> textsAsRead_;
    // Keys written or removed since the last save.
    std::set<std::string> unsaved_;
    // The file's bytes as read, until a save replaces it.
    std::optional<std::string> asRead_;
    // Where a copy of the file as read was kept.
    std::optional<std::string> copyAsRead_;
    bool readOnly_ = false;
    // What the file as read holds that cannot be read, while it could not be kept aside:
    // nothing is saved over it until it is.
    std::optional<std::string> notKeptAside_;
    // Why the last merge has the file kept aside, to say where it was kept once it is.
    std::optional<AsideReport> keptAsideBecause_;
    SaveNotices notices_;
    bool dirty_ = false;
    bool savePosted_ = false;
    bool lastFlushFailed_ = false;
    LifetimeGuard lifetime_;
    SaveRetry retry_;
};

}  // namespace quorvel
