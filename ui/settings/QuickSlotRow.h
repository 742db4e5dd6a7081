#pragma once

#include <QWidget>

#include "shell/ShortcutRecorder.h"

class QLabel;
class QMenu;
class QPushButton;

namespace quorvel {

class ElidedLabel;
class QuickSlotsViewModel;
class ShortcutFieldView;
class TintedLabel;

// One slot of the Quick Slots tab: its numbered badge, a menu to choose or clear its
// prompt, and its shortcut: a badge to click, "Set Key", or the recorder while this row
// records. A chord the tab refused is explained under the row.
class QuickSlotRow final : public QWidget {
public:
    QuickSlotRow(int slot, QuickSlotsViewModel& model, ShortcutRecorder::Ports recorder, QWidget* parent = nullptr);

    // Shows the slot's prompt and shortcut as they are now.
    void refresh();
    // The prompt menu, filled as it is about to open.
    QMenu* promptMenu() const { return menu_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Badge;

    void fillMenu();

    int slot_;
    QuickSlotsViewModel& model_;
    bool hovering_ = false;
    bool pressedByMouse_ = false;
    Badge* badge_;
    QPushButton* menuButton_;
    ElidedLabel* title_;
    ElidedLabel* subtitle_;
    QMenu* menu_;
    QPushButton* shortcutBadge_;
    QPushButton* setKey_;
    ShortcutFieldView* field_;
    TintedLabel* hint_;
};

}  // namespace quorvel
