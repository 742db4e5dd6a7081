#pragma once

#include <memory>

#include "common/Signal.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsTabPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel {

class BusyIndicator;
class SegmentedPicker;
class ShortcutFieldView;
class SymbolView;
class TintedLabel;

// The General tab: the palette shortcut, the palette window, theme, effects, font size,
// the program's version and the update checks. Every control writes its setting at
// once; the tab follows every change of what it shows, made here or elsewhere, without
// writing anything back.
class GeneralSettingsTab final : public SettingsTabPage {
public:
    explicit GeneralSettingsTab(const SettingsEnvironment& environment, QWidget* parent = nullptr);
    ~GeneralSettingsTab() override;

private:
    void buildShortcutSection(const SettingsEnvironment& environment);
    void buildPaletteWindowSection();
    void buildThemeSection();
    void buildVisualEffectsSection();
    void buildAccessibilitySection();
    void buildAppInformationSection();
    void buildUpdatesSection();
    QCheckBox* toggle(const QString& title, const char* identifier, Property<bool>& setting);
    void refresh();

    std::unique_ptr<GeneralSettingsModel> model_;
    AppSettings& settings_;
    std::vector<std::pair<QCheckBox*, Property<bool>*>> toggles_;
    ShortcutFieldView* shortcutField_ = nullptr;
    QComboBox* positionPicker_ = nullptr;
    QWidget* savedPositionRow_ = nullptr;
    SegmentedPicker* themePicker_ = nullptr;
    QWidget* menuBarIconRows_ = nullptr;
    QComboBox* menuBarIconPicker_ = nullptr;
    SegmentedPicker* fontSizePicker_ = nullptr;
    QLabel* launchCount_ = nullptr;
    QWidget* resultRow_ = nullptr;
    SymbolView* resultSymbol_ = nullptr;
    QLabel* resultText_ = nullptr;
    QPushButton* installButton_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    SymbolView* checkSymbol_ = nullptr;
    BusyIndicator* checkProgress_ = nullptr;
    QCheckBox* autoCheckToggle_ = nullptr;
    QLabel* lastChecked_ = nullptr;
    Connection modelChanged_;
};

}  // namespace quorvel
