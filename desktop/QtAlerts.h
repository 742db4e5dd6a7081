#pragma once

#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "platform/Alerts.h"

namespace quorvel {

// Alerts as Qt message boxes. The first button is the default (Return); with several
// buttons, Escape and closing the window choose the last one, as a "Later" or
// "Cancel" button would be. An alert with a destructive button defaults to the last one.
// Each alert opens above the window it belongs to: the one an AlertsBelongTo names, else
// the active window of ours, else the one shown above the others, else no window (then
// the alert itself stays above). Over a window that is not the active one, it is also
// kept above the active one when that stays above the others.
class QtAlerts final : public Alerts {
public:
    std::optional<std::size_t> runModal(const Alert& alert) override;

    // The message box that shows the alert, sized to its texts.
    static std::unique_ptr<QMessageBox> makeBox(const Alert& alert);
};

// While one lives, the alerts opened belong to its window, whichever window has the
// keyboard: questions about that window open over it.
class AlertsBelongTo final {
public:
    explicit AlertsBelongTo(QWidget& window);
    ~AlertsBelongTo();
    AlertsBelongTo(const AlertsBelongTo&) = delete;
    AlertsBelongTo& operator=(const AlertsBelongTo&) = delete;

private:
    QPointer<QWidget> previous_;
};

// Keeps a destructive answer off the keys: Return and Escape choose `cancel`, and
// `destructive` takes a click, or Tab and then Space (Return on it still chooses `cancel`).
void keepKeysOffDestructiveButton(QMessageBox& box, QPushButton& destructive, QPushButton& cancel);

// Gives a message box room for its texts. On its own QMessageBox takes the width of its
// shortest lines: a few words a line, and a window title the window manager cuts. Lines
// of about sixty characters instead, and the whole window title, within a sane maximum.
void fitAlertToText(QMessageBox& box);

}  // namespace quorvel
