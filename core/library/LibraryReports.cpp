/*
 * Turns the outcomes of merging, reading and saving the prompt library into reports through
 * reportDataProblem, and encodes prompt lists for saving while reporting each prompt left out.
 * reportMerge gathers the other program's overruled versions and this run's deleted prompts into
 * one copy kept beside the library file, then builds a single message naming the deletions,
 * conflicts and shared slots. reportUnreadPrompts and keepAsideMessage report a library that could
 * not be fully read, and reportUnsaved reports a save that did not happen, most kinds only the
 * first time.
 */
#include "library/LibraryReports.h"

#include <utility>

#include "foundation/LogService.h"

namespace quorvel {

namespace {

// Templated so that owning vectors and vectors of pointers both go through encodePrompts; each
// reason in leftOut stands for one prompt the encoded text lacks.
template <typename Prompts>
std::string encodedReportingEach(const Prompts& prompts, const std::string& location) {
    EncodedLibrary encoded = encodePrompts(prompts);
    for (const std::string& reason : encoded.leftOut) {
        reportDataProblem("Left a prompt out of the library saved to " + location + ": " + reason, LogCategory::prompt);
    }
    return std::move(encoded.text);
}

}  // namespace

std::string changedElsewhereAt(const std::string& location) {
    return "Another program changed the prompt library at " + location + " since Quorvel read or saved it";
}

std::string encodedReporting(const std::vector<Prompt>& prompts, const std::string& location) {
    return encodedReportingEach(prompts, location);
}

std::string encodedReporting(const std::vector<const Prompt*>& prompts, const std::string& location) {
    return encodedReportingEach(prompts, location);
}

namespace {

// "; kept <what> in <copy>", or why it could not be.
std::string keptCopy(LibraryFile& file, const std::vector<Prompt>& prompts, const std::string& what) {
    std::string error;
    // The copy is tagged "conflict"; when keepCopy gives no path, the message carries the error it
    // set instead.
    const auto copy = file.keepCopy(encodePrompts(prompts).text, "conflict", error);
    return copy ? "; kept " + what + " in " + *copy : "; could not keep " + what + " (" + error + ")";
}

// "\"<title>\": <what>; ..." of each prompt.
std::string eachPrompt(const std::vector<MergeConflict>& prompts) {
    std::string text;
    for (const MergeConflict& prompt : prompts) {
        // Titles are quoted and joined by "; ", so two conflicts give "\"A\": title; \"B\": body".
        text += (text.empty() ? "\"" : "; \"") + prompt.title + "\": " + prompt.overruled;
    }
    return text;
}

std::string overruledText(const std::vector<MergeConflict>& conflicts) {
    return ", and " + std::to_string(conflicts.size()) +
           " prompt(s) changed here too; kept the versions made here, overruling the other program's (" +
           eachPrompt(conflicts) + ")";
}

std::string sharedSlotsText(const std::vector<MergeConflict>& shared) {
    return ", and its version put " + std::to_string(shared.size()) +
           " prompt(s) on a quick slot another of its prompts held already; left each slot with that one (" +
           eachPrompt(shared) + ")";
}

std::string deletedText(const MergeReport& report) {
    const std::string count = std::to_string(report.deleted.size());
    // With every prompt deleted there, `deleted` holds all of this run's prompts, used or not, so
    // the count is of the whole library.
    if (report.everyPromptDeleted) return ", deleting every prompt, " + count + " of them in this run's library";
    std::string titles;
    for (const Prompt& prompt : report.deleted) titles += (titles.empty() ? "\"" : ", \"") + prompt.title + "\"";
    return ", deleting " + count + " prompt(s) used here since (" + titles + ")";
}

// Whose versions the copy of a merge's report holds, `theirs` of them the other program's.
std::string keptVersions(const MergeReport& report, std::size_t theirs) {
    // The copy lists `theirs` prompts of the other program first and then the deleted ones: with
    // no deleted ones it holds only theirs, and with theirs at zero only this run's.
    if (report.deleted.empty()) return "its versions of them";
    if (theirs == 0) return "this run's versions of them";
    return "its versions of those in conflict and this run's of those deleted";
}

}  // namespace

void reportMerge(LibraryFile& file, const MergeReport& report) {
    // A report with only everyPromptDeleted set counts as empty, so it reports nothing.
    if (report.empty()) return;
    // One copy for the merge: the other program's versions overruled, then this run's deleted.
    std::vector<Prompt> kept;
    // Conflicts come before shared slots; a conflict with no `theirs` (the other program deleted
    // the prompt) adds nothing to the copy.
    for (const auto* list : {&report.conflicts, &report.sharedSlots}) {
        for (const MergeConflict& conflict : *list) {
            if (conflict.theirs) kept.push_back(*conflict.theirs);
        }
    }
    // Taken before the deleted prompts are appended, so keptVersions can tell which kinds the copy
    // holds.
    const std::size_t theirs = kept.size();
    kept.insert(kept.end(), report.deleted.begin(), report.deleted.end());
    std::string message = changedElsewhereAt(file.location());
    if (!report.deleted.empty()) message += deletedText(report);
    if (!report.conflicts.empty()) message += overruledText(report.conflicts);
    if (!report.sharedSlots.empty()) message += sharedSlotsText(report.sharedSlots);
    // No copy is attempted when there is nothing to keep, as when every conflict is a deletion
    // made there.
    if (!kept.empty()) message += keptCopy(file, kept, keptVersions(report, theirs));
    reportDataProblem(message, LogCategory::prompt);
}

void reportUnreadPrompts(const DecodedLibrary& decoded, const std::string& where,
                         const std::function<std::string()>& keepAside) {
    // Every problem is logged, but the report names only their count and the first one; keepAside
    // runs only when there is something to report, so a copy is kept only then.
    if (!decoded.problems.empty()) {
        for (const std::string& problem : decoded.problems) {
            logError("Failed to load a prompt: " + problem, LogCategory::prompt);
        }
        reportDataProblem("Set aside " + std::to_string(decoded.problems.size()) + " prompt(s) of the library " +
                              where + " that could not be read (" + decoded.problems.front() + "); " + keepAside(),
                          LogCategory::prompt);
    } else if (decoded.repairedUtf8) {
        reportDataProblem("Repaired invalid UTF-8 in the prompt library " + where + "; " + keepAside(),
                          LogCategory::prompt);
    }
}

std::string keepAsideMessage(LibraryFile& file, std::string_view bytes, bool fromTheFile, bool& kept) {
    std::string error;
    // The file itself, not the bytes read: a program still writing it goes on writing into what is kept.
    const auto copy = fromTheFile ? file.keepAside(error) : file.keepCopy(bytes, "unreadable", error);
    // Tells the caller whether a copy now exists; without one, the message warns that prompt
    // changes will not be saved over the file.
    kept = copy.has_value();
    if (copy) return "kept the library as stored in " + *copy;
    return "could not keep a copy of it (" + error + "), so changes to prompts will not be saved over it";
}

void reportUnsaved(SaveNotices& notices, const FileSaveOutcome& outcome, const std::string& problem,
                   const std::string& location) {
    // readOnly, waitForWriter and refused are reported only the first time SaveNotices sees that
    // problem; failed is reported on every call.
    switch (outcome.state) {
        case FileSaveOutcome::State::readOnly:
            if (!notices.firstTime(SaveNotices::Problem::readOnly)) return;
            reportDataProblem("The prompt library in " + location +
                                  " is read-only; changes to prompts are saved once it can be written",
                              LogCategory::prompt);
            return;
        case FileSaveOutcome::State::waitForWriter:
            if (!notices.firstTime(SaveNotices::Problem::awaitingWriter)) return;
            reportDataProblem(changedElsewhereAt(location) + ", and it cannot be read (" + problem +
                                  "); left it as it is, and the changes made here are saved once it can be read",
                              LogCategory::prompt);
            return;
        case FileSaveOutcome::State::refused:
            if (!notices.firstTime(SaveNotices::Problem::refused)) return;
            reportDataProblem("Could not save the prompt library to " + location + " (" + outcome.reason +
                                  "); left it as it is, and the changes made here are saved once it can be written",
                              LogCategory::prompt);
            return;
        case FileSaveOutcome::State::failed:
            reportDataProblem("Could not save the prompt library to " + location + ": " + outcome.reason,
                              LogCategory::prompt);
            return;
        // Any other state, such as a save that went through, reports nothing.
        default: return;
    }
}

}  // namespace quorvel
