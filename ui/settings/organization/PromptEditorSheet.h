#pragma once

#include <QDialog>

#include "editor/PromptEditorViewModel.h"

namespace quorvel {

class PromptEditorView;

// The prompt editor in a window-modal sheet of the Organization tab. The editor's own keys
// decide: Ctrl+Return saves and Escape cancels; Return typed in a field presses no button of
// the sheet. Closing the window cancels too. The handlers decide when the sheet goes away.
class PromptEditorSheet final : public QDialog {
public:
    PromptEditorSheet(Prompt prompt, std::vector<std::string> categories, FontSize fontSize, UuidSource& uuids,
                      PromptEditorViewModel::SaveHandler onSave, PromptEditorViewModel::CancelHandler onCancel,
                      QWidget* parent);

    PromptEditorView& editor() const { return *editor_; }

    void reject() override;

private:
    PromptEditorViewModel::CancelHandler onCancel_;
    PromptEditorView* editor_;
};

}  // namespace quorvel
