/*
 * Builds the debug settings page as six sections in a fixed order and forwards each button to a
 * DebugViewModel built from the environment's services. The widgets whose content depends on state
 * are kept as members and filled by refresh: the two toggles, the defaults-version row, the
 * reset-prompts button, the library count and the display-order inspector. refresh runs once after
 * the sections are built and again whenever debug mode, the technical-info setting, the prompt
 * library or the preferences change. The build methods must run first, because refresh writes into
 * the widgets they create.
 */
#include "settings/DebugSettingsTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Design.h"
#include "Divider.h"
#include "SymbolCatalogue.h"
#include "SymbolView.h"
#include "TintedLabel.h"
#include "foundation/AppSettings.h"
#include "foundation/LogService.h"
#include "library/PromptStore.h"
#include "platform/Preferences.h"
#include "settings/RealLogViewer.h"
#include "settings/SettingsEnvironment.h"
#include "shell/PermissionManager.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

constexpr int kInspectorMaxHeight = 200;

// The colour is resolved for the current appearance each time this is called, so a caller that
// calls it again on an appearance change gets the matching shade.
QString textColorStyle(const DynamicColor& color) {
    return "color: " + design::styleSheetColor(design::color(color)) + ";";
}

// Makes a body-font button named by identifier. With a tint, the colour style is re-applied on
// every appearance change, because the lambda resolves the colour each time it runs. The tint is
// captured by value, so it outlives this call.
QPushButton* button(const QString& title, const char* identifier, std::optional<DynamicColor> tint = std::nullopt) {
    auto* result = new QPushButton(title);
    result->setObjectName(identifier);
    result->setFont(design::font(TextStyle::body));
    if (tint) design::setStyleSheetFollowingAppearance(*result, [tint] { return textColorStyle(*tint); });
    return result;
}

// A caption-font label in the given colour, secondary text by default.
TintedLabel* captionText(const QString& text, DynamicColor color = secondaryTextColor) {
    auto* label = new TintedLabel(text, color);
    label->setFont(design::font(TextStyle::caption));
    return label;
}

// The trailing stretch keeps the buttons packed at the left. Spacing is given in design points and
// converted by design::pixels.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons, double spacing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(design::pixels(spacing));
    for (QWidget* each : buttons) row->addWidget(each);
    row->addStretch();
    return row;
}

// Each line is flushed at once: started from a desktop launcher, the output is a pipe or
// a file, which would hold the report until the program quits.
std::function<void(const std::string&)> printingTo(std::FILE* output) {
    // Only the FILE pointer is captured, so the environment's output must stay open for as long as
    // the model may report through this function.
    return [output](const std::string& line) {
        std::fprintf(output, "%s\n", line.c_str());
        std::fflush(output);
    };
}

// Each service pointer is dereferenced here, so all of them must be non-null. keyboardController
// and testCrashReportCapture are passed on as they are; the capture may be empty, which the
// testing section checks.
DebugViewModel::Ports portsOf(const SettingsEnvironment& environment) {
    return {*environment.settings,
            *environment.promptStore,
            *environment.preferences,
            *environment.alerts,
            *environment.pasteboard,
            *environment.workspace,
            *environment.systemInfo,
            *environment.sessionProbe,
            *environment.privateFiles,
            *environment.clock,
            PermissionManager::shared(),
            environment.keyboardController,
            environment.testCrashReportCapture,
            printingTo(environment.reportOutput)};
}

}  // namespace

DebugSettingsTab::DebugSettingsTab(const SettingsEnvironment& environment, QWidget* parent)
    : SettingsTabPage(parent),
      model_(std::make_unique<DebugViewModel>(portsOf(environment))),
      settings_(*environment.settings) {
    setObjectName("debug-settings-page");
    buildFeedbackSection();
    buildDeveloperSection();
    // The crash-report test controls are added only when the environment supplies a capture.
    buildTestingSection(static_cast<bool>(environment.testCrashReportCapture));
    buildPromptManagementSection();
    buildDiagnosticsSection();
    buildSystemInformationSection();
    // Fills the state-dependent widgets now that every section has created them.
    refresh();

    // All four observers run the same full refresh at once. Their connections are kept in
    // observers_ for the tab's lifetime.
    const auto refreshLater = [this] { refresh(); };
    observers_.push_back(settings_.debugMode.changed.connect([refreshLater](bool) { refreshLater(); }));
    observers_.push_back(settings_.showTechnicalInfo.changed.connect([refreshLater](bool) { refreshLater(); }));
    // The library's change payload is ignored; any change rebuilds the count, the version row and
    // the inspector.
    observers_.push_back(environment.promptStore->prompts.changed.connect([refreshLater](auto&) { refreshLater(); }));
    observers_.push_back(environment.preferences->changed.connect(refreshLater));
}

DebugSettingsTab::~DebugSettingsTab() = default;

void DebugSettingsTab::buildFeedbackSection() {
    QVBoxLayout* section = addSection("Feedback & Support", "bubble.left.and.bubble.right", 12);
    section->addWidget(note(DebugViewModel::kFeedbackFootnote));
    QPushButton* feedback = button(DebugViewModel::kFeedbackButton, "feedback-button");
    feedback->setIcon(symbols::icon("bubble.left.and.bubble.right"));
    feedback->setFont(design::font(13, FontWeight::medium));
    connect(feedback, &QPushButton::clicked, this, [this] { model_->openFeedbackPage(); });
    section->addWidget(feedback, 0, Qt::AlignLeft);
}

void DebugSettingsTab::buildDeveloperSection() {
    QVBoxLayout* section = addSection("Developer Options", "hammer", 12);
    debugMode_ = new QCheckBox("Enable debug logging");
    debugMode_->setObjectName("debug-mode-toggle");
    // clicked fires only for user clicks, not for setChecked, so refresh updating the box never
    // writes the setting back or starts a loop.
    connect(debugMode_, &QCheckBox::clicked, this, [this](bool on) { settings_.debugMode.set(on); });
    section->addWidget(debugMode_);
    section->addWidget(note("Logs additional information to the in-app log for troubleshooting"));
    section->addSpacing(design::pixels(8));
    technicalInfo_ = new QCheckBox("Show technical info in UI");
    technicalInfo_->setObjectName("technical-info-toggle");
    // The same reasoning as for the debug-mode toggle applies here.
    connect(technicalInfo_, &QCheckBox::clicked, this, [this](bool on) { settings_.showTechnicalInfo.set(on); });
    section->addWidget(technicalInfo_);
    section->addWidget(note("Display technical details like IDs and timestamps"));
    section->addSpacing(design::pixels(8));

    QPushButton* view = button("View Logs", "view-logs-button");
    QPushButton* clear = button("Clear Logs", "clear-logs-button");
    QPushButton* exportInfo = button("Export Debug Info", "export-debug-info-button");
    // showLogs opens at most one viewer at a time.
    connect(view, &QPushButton::clicked, this, &DebugSettingsTab::showLogs);
    connect(clear, &QPushButton::clicked, this, [this] { model_->clearLogs(); });
    connect(exportInfo, &QPushButton::clicked, this, [this] { model_->exportDebugInfo(); });
    section->addLayout(buttonRow({view, clear, exportInfo}, 8));
}

void DebugSettingsTab::buildTestingSection(bool withCrashReporter) {
    QVBoxLayout* section = addSection("Testing", "arrow.clockwise", 12);
    section->addWidget(note("Reset onboarding flow for testing"));
    QPushButton* onboarding = button("Reset Onboarding", "reset-onboarding-button");
    connect(onboarding, &QPushButton::clicked, this, [this] { model_->confirmResetOnboarding(); });
    section->addWidget(onboarding, 0, Qt::AlignLeft);
    // Without a crash-report capture the section ends after the onboarding reset.
    if (!withCrashReporter) return;
    section->addSpacing(design::pixels(8));
    section->addWidget(note(DebugViewModel::kCrashReportFootnote));
    QPushButton* crash = button(DebugViewModel::kCrashReportButton, "crash-report-test-button");
    connect(crash, &QPushButton::clicked, this, [this] { model_->testCrashReport(); });
    section->addWidget(crash, 0, Qt::AlignLeft);
}

void DebugSettingsTab::buildPromptManagementSection() {
    QVBoxLayout* section = addSection("Prompt Management", "text.badge.xmark", 12);
    section->addWidget(note("Manage your prompt library for testing"));

    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(design::pixels(8));
    versionRow->setContentsMargins(0, design::pixels(4), 0, design::pixels(4));
    versionRow->addWidget(captionText("Defaults Version:"));
    // The version label, symbol and status start empty; refresh sets their text, symbol and
    // colours.
    version_ = captionText("");
    version_->setObjectName("defaults-version-label");
    versionSymbol_ = new SymbolView("checkmark.circle.fill", textStyleMetrics(TextStyle::caption).points, successColor);
    versionStatus_ = captionText("");
    versionStatus_->setObjectName("defaults-version-status");
    auto* versionGroup = new QHBoxLayout;
    versionGroup->setSpacing(design::pixels(4));
    versionGroup->addWidget(version_);
    versionGroup->addWidget(versionSymbol_);
    versionGroup->addWidget(versionStatus_);
    versionRow->addLayout(versionGroup);
    versionRow->addStretch();
    section->addLayout(versionRow);

    // The title starts empty and is set by refresh from the model, as is its optional orange
    // style.
    resetPrompts_ = button("", "reset-prompts-button");
    // Force Reload is always orange and Clear All Prompts always red, unlike the reset button,
    // whose tint changes.
    QPushButton* forceReload = button("Force Reload", "force-reload-button", orangeTextColor);
    forceReload->setToolTip("Force reload defaults, ignoring version check");
    QPushButton* printOrder = button("Print Order", "print-order-button");
    printOrder->setToolTip("Print displayOrder values to console");
    QPushButton* clearAll = button("Clear All Prompts", "clear-prompts-button", redTextColor);
    connect(resetPrompts_, &QPushButton::clicked, this, [this] { model_->confirmResetPrompts(); });
    connect(forceReload, &QPushButton::clicked, this, [this] { model_->forceReloadDefaults(); });
    connect(printOrder, &QPushButton::clicked, this, [this] { model_->printDisplayOrder(); });
    connect(clearAll, &QPushButton::clicked, this, [this] { model_->confirmClearPrompts(); });
    section->addLayout(buttonRow({resetPrompts_, forceReload, printOrder, clearAll}, 8));

    libraryCount_ = captionText("");
    libraryCount_->setObjectName("library-count-label");
    section->addWidget(libraryCount_);

    // The whole inspector is shown or hidden by refresh, following the technical-info setting.
    inspector_ = new QWidget;
    inspector_->setObjectName("display-order-inspector");
    auto* inspectorColumn = new QVBoxLayout(inspector_);
    inspectorColumn->setContentsMargins(0, 0, 0, 0);
    inspectorColumn->setSpacing(design::pixels(8));
    inspectorColumn->addSpacing(design::pixels(4));
    inspectorColumn->addWidget(new Divider);
    inspectorColumn->addSpacing(design::pixels(4));
    inspectorColumn->addWidget(captionText("DisplayOrder Inspector:"));
    // A list view: the inspector holds the whole library.
    inspectorList_ = new QListWidget;
    inspectorList_->setObjectName("display-order-list");
    // Beyond 200 pixels the list scrolls instead of growing the page.
    inspectorList_->setMaximumHeight(kInspectorMaxHeight);
    inspectorList_->setFrameShape(QFrame::NoFrame);
    // The rows are read-only information, so nothing can be selected.
    inspectorList_->setSelectionMode(QAbstractItemView::NoSelection);
    inspectorList_->setFont(design::font(TextStyle::caption));
    // The background is the secondary text colour at 10 % opacity, recomputed whenever the
    // appearance changes.
    design::setStyleSheetFollowingAppearance(*inspectorList_, [] {
        return "QListWidget { border-radius: 6px; padding: 8px; background: " +
               design::styleSheetColor(design::withAlpha(design::color(secondaryTextColor), 0.10)) + "; }";
    });
    inspectorColumn->addWidget(inspectorList_);
    section->addWidget(inspector_);
}

void DebugSettingsTab::buildDiagnosticsSection() {
    QVBoxLayout* section = addSection("System Diagnostics", "stethoscope", 12);
    section->addWidget(note("Diagnostic tools for troubleshooting system issues"));
    QPushButton* shortcutStatus = button("Shortcut Status", "shortcut-status-button");
    QPushButton* permissionStatus = button("Permission Status", "permission-status-button");
    QPushButton* resetShortcuts = button("Reset Shortcuts", "reset-shortcuts-button");
    QPushButton* exportLogs = button("Export Debug Logs", "export-debug-logs-button");
    connect(shortcutStatus, &QPushButton::clicked, this, [this] { model_->showShortcutStatus(); });
    connect(permissionStatus, &QPushButton::clicked, this, [this] { model_->showPermissionStatus(); });
    connect(resetShortcuts, &QPushButton::clicked, this, [this] { model_->resetShortcuts(); });
    connect(exportLogs, &QPushButton::clicked, this, [this] { model_->exportDebugLogs(); });
    // The four diagnostic buttons sit in two rows of two, each packed at the left.
    section->addLayout(buttonRow({shortcutStatus, permissionStatus}, 12));
    section->addLayout(buttonRow({resetShortcuts, exportLogs}, 12));
    section->addSpacing(design::pixels(12));
    section->addWidget(note("This will reset all settings to defaults, including shortcuts and appearance"));
    QPushButton* resetAll = button("Reset All Settings", "reset-all-settings-button", redTextColor);
    connect(resetAll, &QPushButton::clicked, this, [this] { model_->confirmResetAllSettings(); });
    section->addWidget(resetAll, 0, Qt::AlignHCenter);
}

void DebugSettingsTab::buildSystemInformationSection() {
    QVBoxLayout* section = addSection("System Information", "info.circle", 8, Section::last);
    // The system information is read once, while building. refresh never updates these rows.
    const DebugViewModel::SystemInformation information = model_->systemInformation();
    // section is captured by reference, and each row adds itself to it. The value uses a monospace
    // font and can be selected with the mouse.
    const auto valueRow = [&](const QString& label, const std::string& value, const char* identifier) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label));
        row->addStretch();
        auto* text = new TintedLabel(QString::fromStdString(value), secondaryTextColor);
        text->setObjectName(identifier);
        QFont font = design::font(TextStyle::body);
        font.setStyleHint(QFont::Monospace);
        // DejaVu Sans Mono is tried first, then the generic monospace family.
        font.setFamilies({"DejaVu Sans Mono", "monospace"});
        text->setFont(font);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text);
        section->addLayout(row);
    };
    valueRow("OS Version:", information.osVersion, "os-version-label");
    valueRow("Application ID:", information.applicationId, "application-id-label");

    auto* permissions = new QHBoxLayout;
    permissions->addWidget(new QLabel("Permissions:"), 0, Qt::AlignTop);
    permissions->addStretch();
    auto* rows = new QVBoxLayout;
    rows->setSpacing(design::pixels(4));
    // There is one right-aligned row per permission. A granted permission shows a green check and
    // a missing one a red cross, and the accessible description states the same in words.
    for (const auto& [name, granted] : information.permissions) {
        auto* row = new QHBoxLayout;
        row->setSpacing(design::pixels(4));
        row->addStretch();
        TintedLabel* label = captionText(QString::fromStdString(name), primaryTextColor);
        // The object name is "permission-" followed by the permission's name, so each permission
        // row can be found on its own.
        label->setObjectName(QString::fromStdString("permission-" + name));
        label->setAccessibleDescription(granted ? "granted" : "missing");
        row->addWidget(label);
        row->addWidget(new SymbolView(granted ? "checkmark.circle.fill" : "xmark.circle.fill",
                                      textStyleMetrics(TextStyle::caption).points, granted ? successColor : redColor));
        rows->addLayout(row);
    }
    permissions->addLayout(rows);
    section->addLayout(permissions);
}

void DebugSettingsTab::showLogs() {
    // While logViewer_ holds a viewer, another click returns without opening a second one.
    if (logViewer_) return;
    logViewer_ = new RealLogViewer(LogService::shared(), this);
    // The viewer is parented to the tab and deleted when it is closed.
    logViewer_->setAttribute(Qt::WA_DeleteOnClose);
    logViewer_->open();
}

void DebugSettingsTab::refresh() {
    debugMode_->setChecked(settings_.debugMode.get());
    technicalInfo_->setChecked(settings_.showTechnicalInfo.get());

    const DebugViewModel::DefaultsVersionRow row = model_->defaultsVersionRow();
    // The symbol uses the success or orange fill colour, while the version and status text use the
    // matching text colours: green and orange.
    const DynamicColor tint = row.isLatest ? successColor : orangeColor;
    const DynamicColor textTint = row.isLatest ? greenTextColor : orangeTextColor;
    version_->setText(QString::fromStdString(row.version));
    version_->setColor(textTint);
    versionSymbol_->setSymbol(QString::fromStdString(row.symbol));
    versionSymbol_->setColor(tint);
    versionStatus_->setText(QString::fromStdString(row.status));
    versionStatus_->setColor(textTint);

    resetPrompts_->setText(QString::fromStdString(model_->resetPromptsButtonTitle()));
    // The style is installed again on each refresh and captures the current offersUpdate value. An
    // empty style sheet leaves the button with its default look when no update is offered.
    design::setStyleSheetFollowingAppearance(*resetPrompts_, [offersUpdate = model_->offersPromptsUpdate()] {
        return offersUpdate ? textColorStyle(orangeTextColor) : QString();
    });
    libraryCount_->setText(QString::fromStdString(model_->libraryCountText()));

    // The inspector list is rebuilt only while it is visible. When it is hidden, its old rows stay
    // untouched until the next refresh that shows it.
    const bool technical = settings_.showTechnicalInfo.get();
    inspector_->setVisible(technical);
    if (technical) {
        // Cleared first, so rows do not pile up across repeated refreshes.
        inspectorList_->clear();
        // As wide as the list, not as the text: a long title is cut with "…" where the row
        // ends, rather than widening every row and scrolling the list sideways.
        const QSize rowSize(0, inspectorList_->fontMetrics().height());
        for (const auto& [order, title] : model_->inspectorRows()) {
            (new QListWidgetItem(QString::fromStdString(order + "  " + title), inspectorList_))->setSizeHint(rowSize);
        }
    }
}

}  // namespace quorvel
