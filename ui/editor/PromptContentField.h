#pragma once

#include <QPlainTextEdit>

namespace quorvel {

// The prompt editor's multi-line content field. Tab types a tab, as prompts hold code;
// Ctrl+Tab and Ctrl+Shift+Tab move the focus on and back, as in Qt's other multi-line
// fields, and Shift+Tab moves it back too.
class PromptContentField final : public QPlainTextEdit {
public:
    explicit PromptContentField(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quorvel
