/*
 * Wraps a ShortcutRecorder in a painted field: the widget turns mouse presses, Space or Return,
 * focus loss and hiding into recorder calls, and the recorder's changed signal comes back as a
 * repaint with a refreshed tooltip and accessible description. What is drawn follows the
 * recorder's content state: the recording prompt, the current combination's label, or the
 * placeholder. setValues pushes the page's stored values into the recorder, and new combinations
 * leave only through the recorder's report callback.
 */
#include "settings/ShortcutFieldView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Design.h"
#include "foundation/ShortcutLabel.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

constexpr double kTextPoints = 13;
constexpr double kClearMarkPoints = 12;
constexpr double kClearMarkInset = 20;  // from the right edge to the mark's left side
constexpr double kCornerRadius = 6;

}  // namespace

ShortcutFieldView::ShortcutFieldView(ShortcutRecorder::Ports ports, ShortcutRecorder::Report write, QWidget* parent)
    : QWidget(parent), recorder_(ports, std::move(write)) {
    // Reached with Tab too, so that keyboard users can record.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName("Shortcut");
    // The connection is held for the field's lifetime; every recorder change is routed to
    // recorderChanged.
    recorderChanged_ = recorder_.changed.connect([this] { recorderChanged(); });
}

void ShortcutFieldView::setValues(std::optional<KeyboardShortcut> shortcut, bool isRequired,
                                  const QString& placeholderText) {
    recorder_.update(std::move(shortcut), isRequired, placeholderText.toStdString());
}

QString ShortcutFieldView::displayedText() const {
    switch (recorder_.content()) {
        case ShortcutRecorder::Content::pressKeys: return QStringLiteral("Press keys...");
        // Relies on the recorder holding a shortcut whenever it reports the shortcut content.
        case ShortcutRecorder::Content::shortcut: return QString::fromStdString(shortcutLabel(*recorder_.shortcut()));
        case ShortcutRecorder::Content::placeholder: return QString::fromStdString(recorder_.placeholderText());
    }
    return {};
}

QSize ShortcutFieldView::sizeHint() const { return {140, 22}; }

void ShortcutFieldView::recorderChanged() {
    // Updated together with the repaint, so assistive tools read the same text that is drawn.
    setToolTip(QString::fromStdString(recorder_.toolTip()));
    setAccessibleDescription(displayedText());
    update();
}

void ShortcutFieldView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ShortcutRecorder::Content content = recorder_.content();
    const bool recording = content == ShortcutRecorder::Content::pressKeys;

    // A wider accent frame shows where the keyboard focus went with Tab.
    const bool showsFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange) && !recording;
    // A 2-pixel pen is inset by 1 pixel and a 1-pixel pen by 0.5, so the stroke lies wholly inside
    // the widget either way.
    const double frameWidth = showsFocus ? 2 : 1;
    const double inset = frameWidth / 2;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(recording || showsFocus ? design::color(accentColor) : design::controlBorder(), frameWidth));
    painter.setBrush(design::color(controlBackgroundColor));
    painter.drawRoundedRect(frame, kCornerRadius, kCornerRadius);

    QFont text = design::font(kTextPoints);
    text.setFamily(QStringLiteral("monospace"));
    text.setStyleHint(QFont::Monospace);
    painter.setFont(text);
    // Accent while recording, primary for a set combination, secondary for the placeholder.
    const DynamicColor& tone = recording                                        ? accentTextColor
                               : content == ShortcutRecorder::Content::shortcut ? primaryTextColor
                                                                                : secondaryTextColor;
    painter.setPen(design::color(tone));
    // Where the clear mark stands, the text centres in the room left of its click area.
    const bool clearMark = recorder_.showsClearMark();
    const QRectF textArea = QRectF(rect()).adjusted(0, 0, clearMark ? -ShortcutRecorder::kClearAreaWidth : 0, 0);
    painter.drawText(textArea, Qt::AlignCenter, displayedText());

    if (clearMark) {
        painter.setFont(design::font(kClearMarkPoints));
        painter.setPen(design::color(secondaryTextColor));
        // The mark's box starts 20 pixels left of the right edge, at x = 120 on a 140-pixel field;
        // only vertical centring is asked for, so the mark sits at the box's left.
        painter.drawText(QRectF(width() - kClearMarkInset, 0, kClearMarkInset, height()), Qt::AlignVCenter,
                         QStringLiteral("\u2715"));
    }
}

void ShortcutFieldView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The keyboard grab goes to the window with the focus: ours, so that it keeps it.
    setFocus(Qt::MouseFocusReason);
    // The recorder decides from the press position and the field width what the press does.
    recorder_.mouseDown(event->position().x(), width());
}

// The click was the field's (the press acted): its release goes nowhere else.
void ShortcutFieldView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void ShortcutFieldView::keyPressEvent(QKeyEvent* event) {
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is masked out so Enter on the numeric keypad counts as a plain Return;
    // any other modifier, as in Shift+Space, keeps the key from starting a recording.
    const bool startsRecording = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                                 (event->key() == Qt::Key_Space || (returnKey && returnStartsRecording_));
    // Keys that start nothing, and every key while the recorder is not idle, go to QWidget's
    // handling, which passes them up to the parent, so Return can reach the window.
    if (!startsRecording || recorder_.recordingState() != RecordingState::idle) return QWidget::keyPressEvent(event);
    recorder_.startRecording();
}

void ShortcutFieldView::focusOutEvent(QFocusEvent* event) {
    // Ends any recording as soon as the field cannot be typed into; hideEvent does the same when
    // the field or its window is hidden.
    recorder_.stopRecording();
    QWidget::focusOutEvent(event);
}

void ShortcutFieldView::hideEvent(QHideEvent* event) {
    recorder_.stopRecording();
    QWidget::hideEvent(event);
}

}  // namespace quorvel
