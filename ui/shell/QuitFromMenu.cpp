#include "shell/QuitFromMenu.h"

#include <QApplication>
#include <QPointer>
#include <vector>

#include "QtAlerts.h"
#include "X11Windows.h"
#include "editor/PromptEditorView.h"
#include "shell/QuitConfirmation.h"

namespace quorvel {

bool mayQuitFromMenu(Alerts& alerts) {
    const QPointer<QWidget> focused = QApplication::activeWindow();
    // A save may close its editor before the next question.
    std::vector<QPointer<PromptEditorView>> editors;
    for (PromptEditorView* editor : PromptEditorView::shownEditors()) editors.emplace_back(editor);
    for (const QPointer<PromptEditorView>& editor : editors) {
        if (!editor) continue;
        // The question about an editor opens over it, whichever window has the keyboard.
        const AlertsBelongTo owner(*editor->window());
        if (QuitConfirmation::mayQuit({&editor->model()}, alerts)) continue;
        if (focused && focused->isVisible()) showAndActivateNow(*focused);
        return false;
    }
    return true;
}

}  // namespace quorvel
