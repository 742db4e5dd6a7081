/*
 * Assembles the Quick Slots settings page: one QuickSlotRow per slot and a menu-bar section, all
 * driven by a single QuickSlotsViewModel built on the prompt store and the settings. Each change
 * the tab follows calls the same refresh(). Those changes are the editing state, the prompt
 * library, the shortcuts, the two menu-bar toggles and the slot count. refresh() then pushes the
 * model's state into every row and control. The connections are held in observers_ for the tab's
 * lifetime.
 */
#include "settings/QuickSlotsSettingsTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Design.h"
#include "foundation/AppSettings.h"
#include "library/PromptStore.h"
#include "settings/QuickSlotRow.h"
#include "settings/SettingsEnvironment.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

// The rows on the control background, in a rounded rectangle.
class SlotList final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(design::color(controlBackgroundColor));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

QuickSlotsSettingsTab::QuickSlotsSettingsTab(const SettingsEnvironment& environment, QWidget* parent)
    : SettingsTabPage(parent), settings_(*environment.settings), model_(*environment.promptStore, settings_) {
    setObjectName("quick-slots-settings-page");
    buildSlotsSection(environment);
    buildMenuBarSection();
    // The first refresh() runs before any observer is connected, so the page opens showing the
    // current state.
    refresh();

    const auto refreshNow = [this] { refresh(); };
    observers_.push_back(model_.editingChanged.connect(refreshNow));
    observers_.push_back(environment.promptStore->prompts.changed.connect([refreshNow](auto&) { refreshNow(); }));
    observers_.push_back(settings_.shortcuts.changed.connect([refreshNow](auto&) { refreshNow(); }));
    for (Property<bool>* setting : {&settings_.showMenuBarIcon, &settings_.showQuickSlotsInMenuBar}) {
        observers_.push_back(setting->changed.connect([refreshNow](bool) { refreshNow(); }));
    }
    observers_.push_back(settings_.menuBarQuickSlotCount.changed.connect([refreshNow](auto) { refreshNow(); }));
}

QuickSlotsSettingsTab::~QuickSlotsSettingsTab() = default;

void QuickSlotsSettingsTab::buildSlotsSection(const SettingsEnvironment& environment) {
    QVBoxLayout* section = addSection("Quick Slots", "rectangle.grid.3x3", 16);
    section->addWidget(note(QuickSlotsViewModel::kDescription));
    auto* list = new SlotList;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(design::pixels(2));
    // All rows share the same recorder ports.
    const ShortcutRecorder::Ports recorder{*environment.keyCapture, *environment.loop,
                                           *environment.shortcutMatchingPause};
    // Slots are numbered from 1, so slot n is stored at index n - 1.
    for (int slot = 1; slot <= kQuickSlotCount; ++slot) {
        rows_[static_cast<std::size_t>(slot - 1)] = new QuickSlotRow(slot, model_, recorder, list);
        column->addWidget(rows_[static_cast<std::size_t>(slot - 1)]);
    }
    section->addWidget(list);
}

void QuickSlotsSettingsTab::buildMenuBarSection() {
    QVBoxLayout* section = addSection("Menu Bar", "menubar.rectangle", 16, Section::last);
    showInMenuBar_ = new QCheckBox(QuickSlotsViewModel::kShowInMenuBar);
    showInMenuBar_->setObjectName("show-quick-slots-in-menu-bar-toggle");
    showInMenuBar_->setFont(design::font(TextStyle::body));
    // Connected to clicked rather than toggled. Only user clicks reach the model, and setChecked()
    // in refresh() does not feed back into it.
    connect(showInMenuBar_, &QCheckBox::clicked, this, [this](bool on) { model_.setShowQuickSlotsInMenuBar(on); });
    section->addWidget(showInMenuBar_);

    slotCount_ = new QSpinBox;
    slotCount_->setObjectName("menu-bar-slot-count-stepper");
    slotCount_->setAccessibleName(QuickSlotsViewModel::kSlotCountLabel);
    slotCount_->setRange(static_cast<int>(QuickSlotsViewModel::kMinMenuBarSlots),
                         static_cast<int>(QuickSlotsViewModel::kMaxMenuBarSlots));
    slotCount_->setAlignment(Qt::AlignCenter);
    slotCount_->setFixedWidth(design::pixels(56));
    // The spin box reports an absolute count, but the model takes a step. With 3 slots shown and 5
    // chosen, the step is 5 - 3 = +2.
    connect(slotCount_, &QSpinBox::valueChanged, this, [this](int value) {
        model_.stepMenuBarQuickSlotCount(value - static_cast<int>(model_.menuBarQuickSlotCount()));
    });
    section->addLayout(labelledRow(QuickSlotsViewModel::kSlotCountLabel, slotCount_));
    section->addWidget(note(QuickSlotsViewModel::kMenuBarFootnote));
}

void QuickSlotsSettingsTab::refresh() {
    for (QuickSlotRow* row : rows_) row->refresh();
    showInMenuBar_->setChecked(model_.showQuickSlotsInMenuBar());
    showInMenuBar_->setEnabled(model_.isShowInMenuBarEnabled());
    // Keeps valueChanged from reaching the model while the spin box is set to the model's own
    // value.
    const QSignalBlocker quiet(slotCount_);
    slotCount_->setValue(static_cast<int>(model_.menuBarQuickSlotCount()));
    slotCount_->setEnabled(model_.isSlotCountEnabled());
}

}  // namespace quorvel
