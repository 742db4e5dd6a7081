#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/Json.h"
#include "common/Signal.h"
#include "foundation/DefaultPosition.h"
#include "foundation/ThemeMode.h"

namespace quorvel {

// A snapshot of eight user settings with a strict JSON form: every key is required
// and must hold a value of its own type.
struct AppConfigurationData {
    ThemeMode themeMode;
    DefaultPosition defaultPosition;
    bool enableAnimations;
    bool showMenuBarIcon;
    bool showQuickSlotsInMenuBar;
    std::int64_t menuBarQuickSlotCount;
    bool debugMode;
    bool showTechnicalInfo;

    bool operator==(const AppConfigurationData&) const = default;

    // Writes all eight keys, each named like its field; enumerations as their raw texts.
    Json toJson() const;
    // Fails, saying why in `error`, on a missing key, a value of another type or an
    // enumeration text that names no case. Other keys are ignored.
    static std::optional<AppConfigurationData> fromJson(const Json& json, std::string* error = nullptr);
};

// Holds one configuration snapshot and announces its replacement.
class AppConfiguration {
public:
    explicit AppConfiguration(AppConfigurationData configuration) : currentConfiguration(std::move(configuration)) {}

    Property<AppConfigurationData> currentConfiguration;
};

}  // namespace quorvel
