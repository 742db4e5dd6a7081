/*
 * Builds the General tab as a column of sections, each wiring its controls either to a model
 * method or straight to a bool setting, and fills every control from one refresh pass. The
 * constructor builds all sections first and only then calls refresh, because refresh touches every
 * control pointer. It then hooks refresh to the model's changed signal, so the tab follows later
 * changes. Writes come only from user signals (activated, clicked) while refresh sets values
 * programmatically, so a refresh never writes back. Toggles are recorded in toggles_ so refresh
 * can re-read each bound setting.
 */
#include "settings/GeneralSettingsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Design.h"
#include "SymbolCatalogue.h"
#include "SymbolView.h"
#include "TintedLabel.h"
#include "foundation/AppSettings.h"
#include "settings/BusyIndicator.h"
#include "settings/SegmentedPicker.h"
#include "settings/ShortcutFieldView.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

// Point size for the small buttons made by smallButton.
constexpr double kSmallControlPoints = 11;
// Shared by the update result's symbol and text so the two match in size.
constexpr double kUpdateLinePoints = 12;

// Keeps the order of the choices, so item i in a picker maps back to choices[i]; the pickers'
// callbacks rely on this when they turn an index into a choice with at().
template <typename Choice, std::size_t count>
QStringList rawValues(const std::array<Choice, count>& choices) {
    QStringList texts;
    // rawValue is read as UTF-8 text with an explicit length, so the text need not be
    // null-terminated.
    for (const Choice choice : choices) texts << QString::fromUtf8(rawValue(choice).data(), rawValue(choice).size());
    return texts;
}

// The position of a choice in its list; -1 for none.
template <typename Choice, std::size_t count>
int indexOf(const std::array<Choice, count>& choices, std::optional<Choice> choice) {
    for (std::size_t index = 0; index < count; ++index) {
        if (choice == choices[index]) return static_cast<int>(index);
    }
    // Also reached when the optional is empty, since an empty optional equals no choice; QComboBox
    // takes -1 as no current item.
    return -1;
}

QPushButton* smallButton(const QString& title, const char* identifier) {
    auto* button = new QPushButton(title);
    button->setObjectName(identifier);
    button->setFont(design::font(kSmallControlPoints));
    return button;
}

QLabel* bodyText(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(design::font(TextStyle::body));
    return label;
}

// Wraps a layout in a plain widget so refresh can show or hide the whole group with one setVisible
// call; margins are zeroed so the group lines up with its sibling rows.
QWidget* rowWidget(QLayout* row) {
    auto* widget = new QWidget;
    row->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(row);
    return widget;
}

}  // namespace

GeneralSettingsTab::GeneralSettingsTab(const SettingsEnvironment& environment, QWidget* parent)
    : SettingsTabPage(parent),
      model_(std::make_unique<GeneralSettingsModel>(*environment.settings, *environment.preferences,
                                                    *environment.alerts, environment.softwareUpdateService())),
      settings_(*environment.settings) {
    buildShortcutSection(environment);
    buildPaletteWindowSection();
    buildThemeSection();
    buildVisualEffectsSection();
    buildAccessibilitySection();
    buildAppInformationSection();
    buildUpdatesSection();
    // Fills every control once now; later fills come only through the connection below.
    refresh();
    // Keeps the tab in step with changes to the model made here or elsewhere.
    modelChanged_ = model_->changed.connect([this] { refresh(); });
}

GeneralSettingsTab::~GeneralSettingsTab() = default;

void GeneralSettingsTab::buildShortcutSection(const SettingsEnvironment& environment) {
    QVBoxLayout* section = addSection("Keyboard Shortcut", "keyboard", 12);
    auto* row = new QHBoxLayout;
    row->setSpacing(design::pixels(12));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(design::pixels(4));
    texts->addWidget(bodyText("Show Palette"));
    auto* caption = new TintedLabel("Opens the prompt palette from anywhere", secondaryTextColor);
    caption->setFont(design::font(TextStyle::caption));
    texts->addWidget(caption);
    row->addLayout(texts, 1);

    // The callback writes first and then refreshes, so the field shows whatever the model kept
    // rather than what was typed.
    shortcutField_ =
        new ShortcutFieldView({*environment.keyCapture, *environment.loop, *environment.shortcutMatchingPause},
                              [this](const std::optional<KeyboardShortcut>& shortcut) {
                                  model_->writePaletteShortcut(shortcut);
                                  // A combination the settings refused gives way to the stored one.
                                  refresh();
                              });
    shortcutField_->setObjectName("palette-shortcut-field");
    shortcutField_->setAccessibleName("Palette shortcut");
    shortcutField_->setFixedSize(140, 22);
    row->addWidget(shortcutField_, 0, Qt::AlignTop);
    section->addLayout(row);

    QPushButton* restore = smallButton("Restore Default", "restore-default-shortcut-button");
    // Unlike the shortcut field's callback, no refresh is called here; the field updates only
    // through the model's changed signal.
    connect(restore, &QPushButton::clicked, this, [this] { model_->restoreDefaultShortcut(); });
    section->addWidget(restore, 0, Qt::AlignLeft);
}

void GeneralSettingsTab::buildPaletteWindowSection() {
    QVBoxLayout* section = addSection("Palette Window", "rectangle.stack", 12);
    positionPicker_ = new QComboBox;
    positionPicker_->setObjectName("position-picker");
    positionPicker_->setAccessibleName("Palette window position");
    positionPicker_->setFixedWidth(200);
    positionPicker_->addItems(rawValues(kAllDefaultPositions));
    // activated fires only on user choice, not on setCurrentIndex in refresh; the index is valid
    // for at() because the items were added from the same array.
    connect(positionPicker_, &QComboBox::activated, this,
            [this](int index) { model_->choosePosition(kAllDefaultPositions.at(static_cast<std::size_t>(index))); });
    section->addLayout(labelledRow("Position:", positionPicker_));
    section->addWidget(note("Choose where the palette window appears when opened"));

    auto* saved = new QHBoxLayout;
    QLabel* savedNote = note("Custom position saved");
    savedNote->setWordWrap(false);
    saved->addWidget(savedNote);
    QPushButton* clear = smallButton("Clear", "clear-position-button");
    clear->setAccessibleName("Clear saved window position");
    connect(clear, &QPushButton::clicked, this, [this] { model_->askToClearSavedPosition(); });
    saved->addWidget(clear);
    saved->addStretch();
    // Hidden by refresh when the model has no saved position.
    savedPositionRow_ = rowWidget(saved);
    section->addWidget(savedPositionRow_);

    section->addSpacing(design::pixels(4));
    // Bound straight to the setting, not to the model; see toggle.
    section->addWidget(
        toggle("Hide when clicking outside", "hide-on-click-outside-toggle", settings_.hideOnClickOutside));
    section->addWidget(note("Automatically close the palette when clicking outside the window"));
}

void GeneralSettingsTab::buildThemeSection() {
    QVBoxLayout* section = addSection("Theme", "circle.lefthalf.filled", 16);
    // The callback maps the segment index into kAllThemeModes, the same array the labels came
    // from.
    themePicker_ = new SegmentedPicker(rawValues(kAllThemeModes), 250, [this](int index) {
        model_->chooseTheme(kAllThemeModes.at(static_cast<std::size_t>(index)));
    });
    themePicker_->setObjectName("theme-picker");
    themePicker_->setAccessibleName("Theme appearance");
    section->addLayout(labelledRow("Appearance:", themePicker_));
    section->addWidget(note("Quorvel automatically adjusts to match your system appearance"));
}

void GeneralSettingsTab::buildVisualEffectsSection() {
    QVBoxLayout* section = addSection("Visual Effects", "sparkles", 16);
    section->addWidget(toggle("Enable window animations", "animations-toggle", settings_.enableAnimations));
    section->addWidget(note("Smooth fade and scale animations when showing/hiding windows"));
    section->addSpacing(design::pixels(8));
    section->addWidget(toggle("Show menu bar icon", "menu-bar-icon-toggle", settings_.showMenuBarIcon));
    section->addWidget(note("Display Quorvel icon in the menu bar for quick access"));

    menuBarIconPicker_ = new QComboBox;
    menuBarIconPicker_->setObjectName("menu-bar-icon-picker");
    menuBarIconPicker_->setAccessibleName("Menu bar icon style");
    menuBarIconPicker_->setFixedWidth(180);
    // Items are added in array order, so the activated index maps back with at() below.
    for (const MenuBarIcon icon : kAllMenuBarIcons) {
        menuBarIconPicker_->addItem(symbols::icon(QString::fromUtf8(rawValue(icon).data(), rawValue(icon).size())),
                                    GeneralSettingsModel::menuBarIconLabel(icon));
    }
    menuBarIconPicker_->setIconSize(QSize(16, 16));
    connect(menuBarIconPicker_, &QComboBox::activated, this,
            [this](int index) { model_->chooseMenuBarIcon(kAllMenuBarIcons.at(static_cast<std::size_t>(index))); });
    auto* rows = new QVBoxLayout;
    rows->setSpacing(design::pixels(12));
    // The 4-point spacer and the column's spacing after it: a box layout sets no spacing
    // beside a spacer item.
    rows->addSpacing(design::pixels(4) + rows->spacing());
    rows->addLayout(labelledRow("Menu bar icon:", menuBarIconPicker_));
    rows->addWidget(note("Choose which icon appears in your menu bar"));
    // Shown only while the menu bar icon setting is on; refresh reads that setting on each pass.
    menuBarIconRows_ = rowWidget(rows);
    section->addWidget(menuBarIconRows_);
}

void GeneralSettingsTab::buildAccessibilitySection() {
    QVBoxLayout* section = addSection("Accessibility", "textformat.size", 16);
    fontSizePicker_ = new SegmentedPicker(rawValues(kAllFontSizes), 350, [this](int index) {
        model_->chooseFontSize(kAllFontSizes.at(static_cast<std::size_t>(index)));
    });
    fontSizePicker_->setObjectName("font-size-picker");
    fontSizePicker_->setAccessibleName("Font size");
    section->addLayout(labelledRow("Font size:", fontSizePicker_));
    section->addWidget(note("Adjust text size throughout the app for better readability"));
}

void GeneralSettingsTab::buildAppInformationSection() {
    QVBoxLayout* section = addSection("App Information", "info.circle", 12);
    // Version and build are read once here and never refreshed; only the launch count is
    // refreshed.
    QLabel* version = secondaryText(QString::fromStdString(model_->version()));
    version->setObjectName("version-value");
    section->addLayout(labelledRow("Version:", version));
    section->addLayout(labelledRow("Build:", secondaryText(QString::fromStdString(model_->build()))));
    // Left empty until refresh fills it.
    launchCount_ = secondaryText({});
    launchCount_->setObjectName("launch-count-value");
    section->addLayout(labelledRow("Launch Count:", launchCount_));
}

void GeneralSettingsTab::buildUpdatesSection() {
    QVBoxLayout* section = addSection("Updates", "arrow.down.circle", 16, Section::last);
    section->addLayout(labelledRow("Current Version:", secondaryText(QString::fromStdString(model_->version()))));
    section->addLayout(labelledRow("Build:", secondaryText(QString::fromStdString(model_->build()))));

    auto* result = new QVBoxLayout;
    result->setSpacing(design::pixels(8));
    auto* line = new QHBoxLayout;
    line->setSpacing(design::pixels(6));
    resultSymbol_ = new SymbolView("checkmark.circle", kUpdateLinePoints, successColor);
    line->addWidget(resultSymbol_, 0, Qt::AlignTop);
    resultText_ = new TintedLabel({}, secondaryTextColor);
    resultText_->setObjectName("update-result");
    resultText_->setFont(design::font(kUpdateLinePoints));
    resultText_->setWordWrap(true);
    // Caps the text at two lines' height, so a long result wraps and any third line is clipped.
    resultText_->setMaximumHeight(2 * resultText_->fontMetrics().lineSpacing());
    line->addWidget(resultText_, 1);
    result->addLayout(line);
    installButton_ = smallButton("Install Update", "install-update-button");
    installButton_->setDefault(true);
    connect(installButton_, &QPushButton::clicked, this, [this] { model_->installAvailableUpdate(); });
    result->addWidget(installButton_, 0, Qt::AlignLeft);
    resultRow_ = rowWidget(result);
    section->addWidget(resultRow_);

    auto* actions = new QHBoxLayout;
    checkButton_ = new QPushButton;
    checkButton_->setObjectName("check-updates-button");
    checkButton_->setAccessibleName("Check for Updates");
    // The layout sits on the button itself to hold a symbol, a spinner and a label.
    auto* label = new QHBoxLayout(checkButton_);
    label->setContentsMargins(design::pixels(10), design::pixels(4), design::pixels(10), design::pixels(4));
    label->setSpacing(design::pixels(6));
    checkSymbol_ = new SymbolView("arrow.clockwise", textStyleMetrics(TextStyle::body).points, primaryTextColor);
    label->addWidget(checkSymbol_);
    // Sized to the symbol's height so swapping the symbol for the spinner keeps the button's
    // height.
    checkProgress_ = new BusyIndicator(checkSymbol_->sizeHint().height());
    checkProgress_->hide();
    label->addWidget(checkProgress_);
    label->addWidget(bodyText("Check for Updates"));
    // QPushButton sizes itself from its own text and icon, not from a child layout, so the size
    // comes from the layout's hint.
    checkButton_->setFixedSize(label->sizeHint());
    // Refresh reads isCheckingForUpdates on its next pass to show the spinner and disable this
    // button.
    connect(checkButton_, &QPushButton::clicked, this, [this] { model_->updates().checkForUpdates(); });
    actions->addWidget(checkButton_);
    actions->addStretch();
    autoCheckToggle_ = new QCheckBox("Check automatically");
    autoCheckToggle_->setObjectName("auto-updates-toggle");
    connect(autoCheckToggle_, &QCheckBox::clicked, this, [this](bool enabled) {
        model_->updates().setAutomaticUpdatesEnabled(enabled);
        // Without an updater the switch stays off.
        refresh();
    });
    actions->addWidget(autoCheckToggle_);
    section->addSpacing(design::pixels(12) - section->spacing());
    section->addLayout(actions);
    // Left empty until refresh fills it.
    lastChecked_ = note({});
    lastChecked_->setObjectName("last-checked-label");
    section->addWidget(lastChecked_);
}

// The lambda captures the setting by reference, so the Property must outlive this tab.
QCheckBox* GeneralSettingsTab::toggle(const QString& title, const char* identifier, Property<bool>& setting) {
    auto* box = new QCheckBox(title);
    box->setObjectName(identifier);
    box->setFont(design::font(TextStyle::body));
    // Only the user's clicks write: refreshing from the setting must not write it back.
    connect(box, &QCheckBox::clicked, this, [&setting](bool on) { setting.set(on); });
    // Recorded so each refresh re-reads every bound setting into its box.
    toggles_.emplace_back(box, &setting);
    return box;
}

// A full pass over every control: each value is re-read, so the call can run at any time after
// construction and any number of times.
void GeneralSettingsTab::refresh() {
    shortcutField_->setValues(model_->paletteShortcut(), true, QStringLiteral("\u2013"));
    positionPicker_->setCurrentIndex(indexOf(kAllDefaultPositions, model_->position()));
    savedPositionRow_->setVisible(model_->hasSavedPosition());
    themePicker_->setSelected(indexOf(kAllThemeModes, model_->theme()));
    for (const auto& [box, setting] : toggles_) box->setChecked(setting->get());
    menuBarIconRows_->setVisible(settings_.showMenuBarIcon.get());
    // The plain value is wrapped because template deduction would not convert it to the optional
    // parameter of indexOf.
    menuBarIconPicker_->setCurrentIndex(indexOf(kAllMenuBarIcons, std::optional(model_->menuBarIcon())));
    fontSizePicker_->setSelected(indexOf(kAllFontSizes, std::optional(model_->fontSize())));
    launchCount_->setText(QString::fromStdString(model_->launchCount()));

    // With no line the row is hidden and the old symbol and text are left as they were.
    const std::optional<UpdateResultLine> line = model_->updateResultLine();
    resultRow_->setVisible(line.has_value());
    if (line) {
        resultSymbol_->setSymbol(line->symbol);
        resultSymbol_->setColor(line->color);
        resultText_->setText(QString::fromStdString(line->text));
    }
    // The install button appears only while the model holds an available update.
    installButton_->setVisible(model_->availableUpdate() != nullptr);
    // While a check runs, the button is disabled and the spinner takes the symbol's place.
    const bool checking = model_->updates().isCheckingForUpdates.get();
    checkButton_->setEnabled(!checking);
    checkSymbol_->setVisible(!checking);
    checkProgress_->setVisible(checking);
    // Read back from the updater instead of trusting the last click, so the box shows what the
    // updater kept.
    autoCheckToggle_->setChecked(model_->updates().automaticallyChecksForUpdates());
    lastChecked_->setText(QString::fromStdString(model_->lastCheckedText()));
}

}  // namespace quorvel
