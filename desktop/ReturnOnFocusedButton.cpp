#include "ReturnOnFocusedButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace quorvel {
namespace {

constexpr const char* kReturnKeptOff = "quorvelReturnKeptOff";

bool isPlainReturn(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

ReturnOnFocusedButton::ReturnOnFocusedButton() { qApp->installEventFilter(this); }

void ReturnOnFocusedButton::keepReturnOff(QPushButton& button) { button.setProperty(kReturnKeptOff, true); }

bool ReturnOnFocusedButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // A key press goes to the widget with the keyboard focus.
    if (!button || !isPlainReturn(key) || button->property(kReturnKeptOff).toBool()) return false;
    // Held down, the key presses the button once.
    if (!key.isAutoRepeat()) button->click();
    return true;
}

}  // namespace quorvel
