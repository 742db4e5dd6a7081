/*
 * Walks the open editors in order and asks a modal Save / Discard / Cancel question for each one
 * with unsaved changes. The first Cancel, closed alert or failed save stops the walk and refuses
 * the quit, leaving later editors unasked.
 */
#include "shell/QuitConfirmation.h"

#include <string>

#include "common/LineBreaks.h"
#include "common/UnicodeText.h"
#include "editor/PromptEditorViewModel.h"
#include "foundation/LogService.h"

namespace quorvel {
namespace {

// The values match the order of the buttons in unsavedChangesAlert, which is how runModal's answer
// is read.
enum Choice : std::size_t { save, discard, cancel };

// The question for one editor, named after the title it holds.
Alert unsavedChangesAlert(const PromptEditorViewModel& editor) {
    const std::string title = trimmingWhitespaceAndNewlines(editor.title());
    return Alert{AlertStyle::warning,
                 "Save changes to \u201C" + (title.empty() ? std::string("Untitled") : previewInSentence(title)) +
                     "\u201D before quitting?",
                 "Your changes will be lost if you don't save them.",
                 {QuitConfirmation::kSaveButton, QuitConfirmation::kDiscardButton, QuitConfirmation::kCancelButton}};
}

}  // namespace

bool QuitConfirmation::mayQuit(const std::vector<PromptEditorViewModel*>& openEditors, Alerts& alerts) {
    for (PromptEditorViewModel* editor : openEditors) {
        if (!editor->hasUnsavedChanges()) continue;
        const std::optional<std::size_t> choice = alerts.runModal(unsavedChangesAlert(*editor));
        // An empty answer (alert closed) equals none of the choices and falls through to the
        // refusal.
        if (choice == Choice::discard) continue;
        if (choice == Choice::save && editor->save()) continue;
        logInfo("Quit cancelled: the prompt editor holds unsaved changes", LogCategory::app);
        return false;
    }
    return true;
}

}  // namespace quorvel
