#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "common/Signal.h"
#include "foundation/KeyboardShortcut.h"
#include "shell/ShortcutRecorder.h"

namespace quorvel {

// The shortcut field of the settings tabs and the welcome page: shows a combination,
// records a new one when clicked, or when Space or Return is pressed while it has the
// keyboard focus (every key of the session goes to the recorder meanwhile), and reports
// it to `write`, the page's binding. The field stores nothing.
//
// The recording ends as soon as the field can no longer be typed into: when it loses
// the focus (its window too), is hidden (its window closed) or destroyed, besides the
// recorder's own ends (Escape, a click, a combination, 10 s without a key).
class ShortcutFieldView final : public QWidget {
public:
    ShortcutFieldView(ShortcutRecorder::Ports ports, ShortcutRecorder::Report write, QWidget* parent = nullptr);

    // The page's current values; call after creation and after every change the page
    // sees, so that a value its binding refused gives way to the stored one.
    void setValues(std::optional<KeyboardShortcut> shortcut, bool isRequired, const QString& placeholderText);

    // Where Return moves on (the onboarding), only Space starts a recording: Return passes
    // by an idle field to its window.
    void setReturnStartsRecording(bool starts) { returnStartsRecording_ = starts; }

    const ShortcutRecorder& recorder() const { return recorder_; }
    // The text drawn now: "Press keys...", the combination, or the placeholder.
    QString displayedText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void recorderChanged();

    ShortcutRecorder recorder_;
    Connection recorderChanged_;
    bool returnStartsRecording_ = true;
};

}  // namespace quorvel
