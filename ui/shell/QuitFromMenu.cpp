#include "shell/QuitFromMenu.h"

#include <QApplication>
#include <QPointer>

#include "X11Windows.h"
#include "editor/PromptEditorView.h"
#include "shell/QuitConfirmation.h"

namespace quorvel {

bool mayQuitFromMenu(Alerts& alerts) {
    const QPointer<QWidget> focused = QApplication::activeWindow();
    if (QuitConfirmation::mayQuit(PromptEditorView::shownEditors(), alerts)) return true;
    if (focused && focused->isVisible()) showAndActivateNow(*focused);
    return false;
}

}  // namespace quorvel
