#include "QtAlerts.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QString>
#include <algorithm>
#include <utility>

#include "ReturnOnFocusedButton.h"

namespace quorvel {

namespace {

constexpr int kLineCharacters = 60;
// The window manager's title bar holds the window's icon and buttons beside the title.
constexpr int kTitleBarDecorations = 120;
constexpr int kMaximumWidth = 560;
constexpr const char* kButtonIndex = "alertButtonIndex";

QMessageBox::Icon iconFor(AlertStyle style) {
    switch (style) {
        case AlertStyle::informational: return QMessageBox::Information;
        case AlertStyle::warning: return QMessageBox::Warning;
        case AlertStyle::critical: return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

bool staysOnTop(const QWidget& window) { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// A window of ours the window manager stacks and the user sees.
bool isShownWindow(const QWidget* window) {
    if (!window || !window->isWindow() || !window->isVisible() || window->isMinimized()) return false;
    const Qt::WindowType type = window->windowType();
    return (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
           !window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

// The window an AlertsBelongTo names; main thread only.
QPointer<QWidget> namedOwner;

// The window an alert belongs to: the one named, else the one with the keyboard, else one
// shown above the others, else any shown; none when no window of ours is shown (an alert
// from the tray).
QWidget* ownerWindow() {
    if (isShownWindow(namedOwner)) return namedOwner;
    if (QWidget* active = QApplication::activeWindow(); isShownWindow(active)) return active;
    QWidget* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!isShownWindow(window)) continue;
        if (staysOnTop(*window)) return window;
        if (!shown) shown = window;
    }
    return shown;
}

// The window an alert is made the child of, and so stacked above: its owner; but one that
// belongs to another window than the active one is stacked above the active one when that
// one stays above the others and could cover it: the window manager raises a window with
// its children. A window-modal one keeps its owner, the window it blocks.
QWidget* stackingParent(const QWidget& alert, QWidget* owner) {
    QWidget* active = QApplication::activeWindow();
    const bool coveredByActive = owner && alert.windowModality() != Qt::WindowModal && !staysOnTop(*owner->window()) &&
                                 isShownWindow(active) && staysOnTop(*active);
    return coveredByActive ? active : owner;
}

bool showsAWindowKeptAbove() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* window) { return isShownWindow(window) && staysOnTop(*window); });
}

void centreOn(QWidget& box, const QWidget& window) {
    box.adjustSize();
    box.move(window.frameGeometry().center() - QPoint(box.width() / 2, box.height() / 2));
}

}  // namespace

AlertsBelongTo::AlertsBelongTo(QWidget& window) : previous_(std::exchange(namedOwner, &window)) {}

AlertsBelongTo::~AlertsBelongTo() { namedOwner = previous_; }

void stackAlert(QWidget& alert, QWidget* owner) {
    QWidget* parent = stackingParent(alert, owner);
    alert.setParent(parent, alert.windowFlags());
    // A window kept above the others lies in a layer of its own, above every other window
    // and its children: an alert opens above it only from that layer too.
    alert.setWindowFlag(Qt::WindowStaysOnTopHint, !owner || showsAWindowKeptAbove());
    if (parent != owner) centreOn(alert, *owner);
}

void keepKeysOffDestructiveButton(QMessageBox& box, QPushButton& destructive, QPushButton& cancel) {
    box.setDefaultButton(&cancel);
    box.setEscapeButton(&cancel);
    // An auto-default button becomes the default while it has the focus, and Return would press it.
    destructive.setAutoDefault(false);
    ReturnOnFocusedButton::keepReturnOff(destructive);
}

void fitAlertToText(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const int textIndex = grid && text ? grid->indexOf(text) : -1;
    if (textIndex < 0) return;
    int row = 0, textColumn = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(textIndex, &row, &textColumn, &rowSpan, &columnSpan);

    const QFontMetrics metrics = text->fontMetrics();
    const int lines = metrics.averageCharWidth() * kLineCharacters;
    const int title = metrics.horizontalAdvance(box.windowTitle()) + kTitleBarDecorations;
    // QMessageBox sizes itself to its layout's minimum width when shown: an empty row as
    // wide as wanted under the texts sets it.
    grid->addItem(
        new QSpacerItem(std::min(std::max(lines, title), kMaximumWidth), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
        grid->rowCount(), textColumn);
}

std::unique_ptr<QMessageBox> QtAlerts::makeBox(const Alert& alert) {
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(iconFor(alert.style));
    box->setText(QString::fromStdString(alert.messageText));
    box->setInformativeText(QString::fromStdString(alert.informativeText));
    QPushButton* last = nullptr;
    QPushButton* destructive = nullptr;
    for (std::size_t index = 0; index < alert.buttonTitles.size(); ++index) {
        const bool isDestructive = index == alert.destructiveButton;
        last = box->addButton(QString::fromStdString(alert.buttonTitles[index]),
                              isDestructive ? QMessageBox::DestructiveRole
                              : index == 0  ? QMessageBox::AcceptRole
                                            : QMessageBox::RejectRole);
        last->setProperty(kButtonIndex, static_cast<qulonglong>(index));
        if (index == 0) box->setDefaultButton(last);
        if (isDestructive) destructive = last;
    }
    if (alert.buttonTitles.size() > 1) box->setEscapeButton(last);
    if (destructive && destructive != last) keepKeysOffDestructiveButton(*box, *destructive, *last);
    fitAlertToText(*box);
    return box;
}

std::optional<std::size_t> QtAlerts::runModal(const Alert& alert) {
    const QPointer<QMessageBox> box = makeBox(alert).release();
    stackAlert(*box, ownerWindow());
    box->exec();
    // Its owner may have been closed meanwhile, and taken the box along.
    if (!box) return std::nullopt;
    const std::unique_ptr<QMessageBox> answered(box.data());
    const QAbstractButton* clicked = answered->clickedButton();
    if (!clicked) return std::nullopt;
    return clicked->property(kButtonIndex).toULongLong();
}

}  // namespace quorvel
