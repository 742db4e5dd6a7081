#pragma once

#include <QObject>

class QPushButton;

namespace quorvel {

// Return and Enter press the button that has the keyboard focus (a push, tool or tab-bar
// button), as Space does, in every window. Qt does that by itself only for the auto-default
// buttons of a dialog.
// One for the whole application, made by the composition root.
class ReturnOnFocusedButton final : public QObject {
public:
    ReturnOnFocusedButton();

    // Return on this button goes on to its window as if the button did not take it: an
    // alert's destructive button, where Return presses the alert's default button.
    static void keepReturnOff(QPushButton& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quorvel
