#include "PromptEditorSheet.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "editor/PromptEditorView.h"

namespace quorvel {

PromptEditorSheet::PromptEditorSheet(Prompt prompt, std::vector<std::string> categories, FontSize fontSize,
                                     UuidSource& uuids, PromptEditorViewModel::SaveHandler onSave,
                                     PromptEditorViewModel::CancelHandler onCancel, QWidget* parent)
    : QDialog(parent), onCancel_(onCancel) {
    setObjectName("prompt-editor-sheet");
    setWindowTitle(tr("Edit Prompt"));
    setWindowModality(Qt::WindowModal);
    editor_ = new PromptEditorView(std::move(prompt), std::move(categories), fontSize, uuids, std::move(onSave),
                                   std::move(onCancel), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A dialog's default button would take Return typed in a field; the editor's keys are
    // Ctrl+Return and Escape.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

// The window's close button (and an Escape the editor did not take) cancel the edit. The
// sheet goes at once: a close that left it shown would be refused, and a quit with it.
void PromptEditorSheet::reject() {
    onCancel_();
    QDialog::reject();
}

}  // namespace quorvel
