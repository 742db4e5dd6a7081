/*
 * Builds the plain-text debug outputs: the debug-information report, the log file name and the
 * display-order report, which prints every prompt and then the palette's list. Numbers are written
 * through std::to_chars and snprintf rather than streams, so the output does not depend on the
 * user's locale. displayOrderReport and the inspector rows both go through promptsByDisplayOrder
 * and twoDigitOrder, so the two listings order prompts and format their numbers the same way.
 */
#include "settings/DebugReports.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace quorvel {

namespace {

// Without a precision, chars_format::fixed gives the shortest digits that read back as the same
// double, with no exponent. With a precision it gives exactly that many fraction digits, so 1
// turns 12.0 into "12.0".
std::string fixedDecimal(double value, std::optional<int> decimals) {
    char text[64];
    const std::to_chars_result written =
        decimals ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, *decimals)
                 : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    // A value whose fixed form does not fit 64 characters makes to_chars fail, and the caller then
    // gets "nan".
    if (written.ec != std::errc()) return "nan";
    return std::string(text, written.ptr);
}

std::string oneDecimal(double value) { return fixedDecimal(value, 1); }

}  // namespace

std::string debugInformationReport(const DebugInformation& information) {
    std::string report = "Quorvel Debug Information\n" + std::string(26, '=') + "\n";
    report += "Version: " + information.version.value_or("Unknown") + "\n";
    report += "Build: " + information.build.value_or("Unknown") + "\n";
    report += "OS: " + information.osVersion + "\n";
    report += "Launch Count: " + std::to_string(information.launchCount) + "\n";
    report += "Debug Mode: " + std::string(information.debugMode ? "true" : "false") + "\n";
    report += "\nRecent Logs:\n" + std::string(11, '=') + "\n";
    // The log is appended as it comes, with no line break added after it.
    return report + information.logText;
}

std::string debugLogFileName(Date now) {
    std::string seconds = fixedDecimal(now.secondsSince1970(), std::nullopt);
    // The shortest form of a whole number has no point, so 5 becomes "5" here and then "5.0".
    if (seconds.find('.') == std::string::npos) seconds += ".0";
    return "quorvel_debug_logs_" + seconds + ".txt";
}

std::string twoDigitOrder(std::int64_t value) {
    char text[32];
    // The width of 2 counts the sign, so -5 gives "-5" and 123 gives "123".
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

std::vector<const Prompt*> promptsByDisplayOrder(const std::vector<Prompt>& prompts) {
    std::vector<const Prompt*> sorted;
    sorted.reserve(prompts.size());
    for (const Prompt& prompt : prompts) sorted.push_back(&prompt);
    // Prompts with the same display order keep their library order. The pointers point into
    // prompts, so that vector must not change while they are used.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Prompt* first, const Prompt* second) {
        return first->displayOrder < second->displayOrder;
    });
    return sorted;
}

std::vector<std::string> displayOrderReport(const std::vector<Prompt>& prompts, const PromptRefs& paletteList,
                                            const Clock& clock) {
    // Titles are data, joined as they are: never read as a format.
    std::vector<std::string> lines = {"\n=== DISPLAYORDER INSPECTOR ==="};
    // The clock is read again for each line, so the frecency values in one report can use slightly
    // different times.
    for (const Prompt* prompt : promptsByDisplayOrder(prompts)) {
        lines.push_back(twoDigitOrder(prompt->displayOrder) + ": " + prompt->title +
                        " (frecency: " + oneDecimal(PromptSearchService::frecencyScore(*prompt, clock.now())) +
                        ", usage: " + std::to_string(prompt->usageCount) + ")");
    }
    lines.push_back("\n=== FILTERED PROMPTS (as shown in palette) ===");
    for (std::size_t position = 0; position < paletteList.size(); ++position) {
        // The palette list holds pointers, and each one must still point at a live prompt while
        // the report is built.
        const Prompt& prompt = *paletteList[position];
        lines.push_back(twoDigitOrder(static_cast<std::int64_t>(position)) + ": " + prompt.title +
                        " (displayOrder: " + std::to_string(prompt.displayOrder) +
                        ", frecency: " + oneDecimal(PromptSearchService::frecencyScore(prompt, clock.now())) + ")");
    }
    lines.push_back(std::string(30, '=') + "\n");
    return lines;
}

}  // namespace quorvel
