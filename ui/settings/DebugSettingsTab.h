#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "common/Signal.h"
#include "settings/DebugViewModel.h"
#include "settings/RealLogViewer.h"
#include "settings/SettingsTabPage.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace quorvel {

class SymbolView;
class TintedLabel;
struct SettingsEnvironment;

// The Debug tab of the settings window: feedback, the diagnostic switches and the log,
// the onboarding and crash-report tests, the library's maintenance, the status reports
// and resets, and what the system is. It follows the settings and the library while shown.
class DebugSettingsTab final : public SettingsTabPage {
public:
    DebugSettingsTab(const SettingsEnvironment& environment, QWidget* parent = nullptr);
    ~DebugSettingsTab() override;

    DebugViewModel& model() { return *model_; }
    // The log viewer while it is open.
    RealLogViewer* logViewer() const { return logViewer_; }

private:
    void buildFeedbackSection();
    void buildDeveloperSection();
    // The crash-report test only with a crash reporter to send it to.
    void buildTestingSection(bool withCrashReporter);
    void buildPromptManagementSection();
    void buildDiagnosticsSection();
    void buildSystemInformationSection();
    void showLogs();
    void refresh();

    std::unique_ptr<DebugViewModel> model_;
    AppSettings& settings_;
    QCheckBox* debugMode_ = nullptr;
    QCheckBox* technicalInfo_ = nullptr;
    TintedLabel* version_ = nullptr;
    SymbolView* versionSymbol_ = nullptr;
    TintedLabel* versionStatus_ = nullptr;
    QPushButton* resetPrompts_ = nullptr;
    TintedLabel* libraryCount_ = nullptr;
    QWidget* inspector_ = nullptr;
    QListWidget* inspectorList_ = nullptr;
    QPointer<RealLogViewer> logViewer_;
    std::vector<Connection> observers_;
};

}  // namespace quorvel
