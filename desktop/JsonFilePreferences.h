#pragma once

#include <filesystem>
#include <map>

#include "common/LifetimeGuard.h"
#include "platform/Preferences.h"

namespace quorvel {

// The settings database as one JSON object in a file of the user's own (mode 0600).
// Writes of one loop turn are saved together, by atomic replacement; flush() saves at
// once (at exit). A file that cannot be read or parsed is moved aside, never
// overwritten, and the program starts from defaults.
class JsonFilePreferences final : public Preferences {
public:
    JsonFilePreferences(MainLoop& loop, std::filesystem::path file);
    ~JsonFilePreferences() override;

    // $XDG_CONFIG_HOME/quorvel/preferences.json, or ~/.config/quorvel/preferences.json.
    static std::filesystem::path defaultPath();

    void flush();
    const std::filesystem::path& file() const { return file_; }

protected:
    std::optional<PreferenceValue> readValue(const std::string& key) const override;
    void writeValue(const std::string& key, PreferenceValue value) override;
    void removeValue(const std::string& key) override;

private:
    void load();
    void moveAside(const std::string& reason);
    void scheduleSave();
    bool save();

    MainLoop& loop_;
    std::filesystem::path file_;
    std::map<std::string, PreferenceValue> values_;
    bool dirty_ = false;
    bool savePosted_ = false;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
