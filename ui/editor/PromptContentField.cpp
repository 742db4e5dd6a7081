#include "PromptContentField.h"

#include <QKeyEvent>

namespace quorvel {

PromptContentField::PromptContentField(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {}

void PromptContentField::keyPressEvent(QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && event->modifiers().testFlag(Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
        // The field's own override refuses to move the focus while Tab types tabs.
        QWidget::focusNextPrevChild(!back);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace quorvel
