#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "PlainTextField.h"

namespace quorvel {

class PromptEditorViewModel;

// The prompt editor's multi-line content field over its model's content. Every edit hands
// the model the stored text with only the edited part replaced, and its undo and redo give
// back the bytes it replaced and put. A leading U+FEFF (byte-order mark) draws as nothing:
// the field keeps it out of its document, so that it stays in front of all that is typed.
// A content with a line longer than the field edits is shown in part, read-only; a paste
// or drop that would make a line longer than that is refused. Tab types a tab, as prompts
// hold code; Ctrl+Tab and Ctrl+Shift+Tab move the focus on and back, as in Qt's other
// multi-line fields, and Shift+Tab moves it back too.
class PromptContentField final : public PlainTextField {
public:
    explicit PromptContentField(PromptEditorViewModel& model, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertPasted(const QMimeData& pasted) override;

private:
    void handOverEdit(int position, int removed, int added);
    void storeEdit(int position, int removed, int added);
    void undoEdits(int undoSteps);
    void redoEdits(int undoSteps);

    PromptEditorViewModel& model_;
    // The same place in the document and in the stored text.
    struct Place {
        int position = 0;        // in the document
        std::size_t offset = 0;  // in the stored text
    };
    Place lastEditEnd_;
    // What one edit did to the stored text.
    struct StoredEdit {
        int undoSteps;  // the document's undo steps once it was made
        Place start;
        Place end;  // once it was made
        std::string replaced;
        std::string put;
    };
    // The edits done, then those undone that can be redone.
    std::vector<StoredEdit> edits_;
    std::size_t editsDone_ = 0;
    // The document's undo steps when it last changed or recorded a new step.
    int undoSteps_ = 0;
};

}  // namespace quorvel
