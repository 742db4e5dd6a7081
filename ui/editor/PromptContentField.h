#pragma once

#include <QPlainTextEdit>
#include <cstddef>

namespace quorvel {

class PromptEditorViewModel;

// The prompt editor's multi-line content field over its model's content. Every edit hands
// the model the stored text with only the edited part replaced. A leading U+FEFF
// (byte-order mark) draws as nothing: the field keeps it out of its document, so that it
// stays in front of all that is typed. A content with a line longer than the field edits
// is shown in part, read-only; a paste or drop that would make a line longer than that is
// refused. Tab types a tab, as prompts hold code; Ctrl+Tab and Ctrl+Shift+Tab move the
// focus on and back, as in Qt's other multi-line fields, and Shift+Tab moves it back too.
class PromptContentField final : public QPlainTextEdit {
public:
    explicit PromptContentField(PromptEditorViewModel& model, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void handOverEdit(int position, int removed, int added);

    PromptEditorViewModel& model_;
    // The same place in the document and in the stored text.
    struct Place {
        int position = 0;        // in the document
        std::size_t offset = 0;  // in the stored text
    };
    Place lastEditEnd_;
};

}  // namespace quorvel
