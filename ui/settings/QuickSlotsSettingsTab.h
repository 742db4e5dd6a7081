#pragma once

#include <array>
#include <memory>
#include <vector>

#include "common/Signal.h"
#include "settings/QuickSlotsViewModel.h"
#include "settings/SettingsTabPage.h"

class QCheckBox;
class QSpinBox;

namespace quorvel {

class AppSettings;
class PromptStore;
class QuickSlotRow;
struct SettingsEnvironment;

// The Quick Slots tab of the settings window: a row per slot (its badge, the menu to
// choose its prompt, its shortcut) and how the tray menu lists the slots. It follows the
// library and the settings while shown, so what the shortcuts paste is what it shows.
class QuickSlotsSettingsTab final : public SettingsTabPage {
public:
    QuickSlotsSettingsTab(const SettingsEnvironment& environment, QWidget* parent = nullptr);
    ~QuickSlotsSettingsTab() override;

    QuickSlotsViewModel& model() { return model_; }

private:
    void buildSlotsSection(const SettingsEnvironment& environment);
    void buildMenuBarSection();
    void refresh();

    AppSettings& settings_;
    QuickSlotsViewModel model_;
    std::array<QuickSlotRow*, kQuickSlotCount> rows_{};
    QCheckBox* showInMenuBar_ = nullptr;
    QSpinBox* slotCount_ = nullptr;
    std::vector<Connection> observers_;
};

}  // namespace quorvel
