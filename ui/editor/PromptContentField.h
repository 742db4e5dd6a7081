#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "PlainTextField.h"
#include "common/Signal.h"

namespace quorvel {

class ContentFieldModel;

// The multi-line field of every form that edits a prompt's content. Every edit hands
// the model the stored text with only the edited part replaced, and its undo and redo give
// back the bytes it replaced and put. A leading U+FEFF (byte-order mark) draws as nothing:
// the field keeps it out of its document, so that it stays in front of all that is typed.
// A content with a line longer than the field edits is shown in part, read-only; a paste
// or drop that would make a line longer than that is refused. Tab types a tab, as prompts
// hold code; Ctrl+Tab and Ctrl+Shift+Tab move the focus on and back, as in Qt's other
// multi-line fields, and Shift+Tab moves it back too. A content the model replaces is shown
// afresh, with no undo history.
class PromptContentField final : public PlainTextField {
public:
    explicit PromptContentField(ContentFieldModel& model, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertPasted(const QMimeData& pasted) override;

private:
    // The same place in the document and in the stored text.
    struct Place {
        int position = 0;        // in the document
        std::size_t offset = 0;  // in the stored text
    };
    // The text a paste under way puts over the document's units from `from` to `to`.
    struct Paste {
        int from = 0;
        int to = 0;
        QString text;
    };
    // What one edit did to the stored text.
    struct StoredEdit {
        int undoSteps;  // the document's undo steps once it was made
        Place start;
        Place end;  // once it was made
        std::string replaced;
        std::string put;
    };

    void showContent();
    void handOverEdit(int position, int removed, int added);
    void storeEdit(int position, int removed, int added);
    void storePaste(const Paste& paste);
    void putStored(Place start, std::size_t end, std::string put, int endPosition);
    void undoEdits(int undoSteps);
    void redoEdits(int undoSteps);

    ContentFieldModel& model_;
    Connection contentReplaced_;
    bool showingContent_ = false;
    Place lastEditEnd_;
    std::optional<Paste> paste_;
    // The edits done, then those undone that can be redone.
    std::vector<StoredEdit> edits_;
    std::size_t editsDone_ = 0;
    // The document's undo steps when it last changed or recorded a new step.
    int undoSteps_ = 0;
};

}  // namespace quorvel
