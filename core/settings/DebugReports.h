#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/Prompt.h"
#include "library/PromptSearchService.h"
#include "platform/Clock.h"
#include "platform/Date.h"

namespace quorvel {

// The texts the Debug tab produces for troubleshooting. Numbers are written the same way
// whatever the user's locale.

// What the debug-information report says about the build, the system and the log.
struct DebugInformation {
    std::optional<std::string> version;  // "Unknown" when none
    std::optional<std::string> build;    // "Unknown" when none
    std::string osVersion;
    std::int64_t launchCount = 0;
    bool debugMode = false;
    std::string logText;  // the whole log as LogService::exportLogs gives it
};

// A title block (version, build, OS, launch count, debug mode), then "Recent Logs:" and
// the log text; an empty log ends the report with the underline and one line break.
std::string debugInformationReport(const DebugInformation& information);

// "quorvel_debug_logs_<seconds since 1970>.txt": the shortest decimal that reads back as
// the same number, never with an exponent, always with a fraction (".0" for a whole second).
std::string debugLogFileName(Date now);

// An integer with at least two digits, zero-filled: 7 gives "07", 123 gives "123".
std::string twoDigitOrder(std::int64_t value);

// The library stably sorted by display order, archived prompts included.
std::vector<const Prompt*> promptsByDisplayOrder(const std::vector<Prompt>& prompts);

// The display-order report, one text per printed line: every prompt by display order
// with its frecency and use count, then the palette's current list with positions from 0.
// The time for each line's frecency is read when that line is made.
std::vector<std::string> displayOrderReport(const std::vector<Prompt>& prompts, const PromptRefs& paletteList,
                                            const Clock& clock);

}  // namespace quorvel
