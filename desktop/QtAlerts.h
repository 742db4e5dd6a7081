#pragma once

#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "platform/Alerts.h"

namespace quorvel {

// Alerts as Qt message boxes. The first button is the default (Return); with several
// buttons, Escape and closing the window choose the last one, as a "Later" or
// "Cancel" button would be. An alert with a destructive button defaults to the last one.
// Each alert opens over the window it belongs to: the one an AlertsBelongTo names, else
// the active window of ours, else the one shown above the others, else no window. It is
// stacked as stackAlert says.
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

// Stacks an alert or a sheet about `owner` (a window or a widget in it; none: about no
// window) before it is shown. It opens centred on its owner, above it and above every
// shown window of ours kept above the others; about no window, above every window. It is
// the child of its owner, or of the active window when that one is kept above and the
// alert is not window-modal (a window-modal one blocks its owner).
void stackAlert(QWidget& alert, QWidget* owner);

// Keeps a destructive answer off the keys: Return and Escape choose `cancel`, and
// `destructive` takes a click, or Tab and then Space (Return on it still chooses `cancel`).
void keepKeysOffDestructiveButton(QMessageBox& box, QPushButton& destructive, QPushButton& cancel);

// Gives a message box room for its texts. On its own QMessageBox takes the width of its
// shortest lines: a few words a line, and a window title the window manager cuts. Lines
// of about sixty characters instead, and the whole window title, within a sane maximum.
void fitAlertToText(QMessageBox& box);

}  // namespace quorvel
