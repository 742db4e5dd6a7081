#include "ReturnOnFocusedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace quorvel {
namespace {

constexpr const char* kReturnKeptOff = "quorvelReturnKeptOff";

bool isPlainReturn(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Push, tool and tab-bar buttons; a check box or a radio button is ticked, not pressed, and
// Return there stays its window's (a dialog's default button).
QAbstractButton* pressableButton(QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) return nullptr;
    return button;
}

}  // namespace

ReturnOnFocusedButton::ReturnOnFocusedButton() { qApp->installEventFilter(this); }

void ReturnOnFocusedButton::keepReturnOff(QPushButton& button) { button.setProperty(kReturnKeptOff, true); }

bool ReturnOnFocusedButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    QAbstractButton* button = pressableButton(watched);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // A key press goes to the widget with the keyboard focus.
    if (!button || !isPlainReturn(key) || button->property(kReturnKeptOff).toBool()) return false;
    // Held down, the key presses the button once.
    if (!key.isAutoRepeat()) button->click();
    return true;
}

}  // namespace quorvel
