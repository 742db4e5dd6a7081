#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "DiskLibraryFile.h"
#include "FeedUpdater.h"
#include "JsonFilePreferences.h"
#include "LinuxSystemInfo.h"
#include "PrivateFileFolder.h"
#include "QtAlerts.h"
#include "QtAnalyticsClient.h"
#include "QtAppearance.h"
#include "QtHttpClient.h"
#include "QtMainLoop.h"
#include "QtCrashReporter.h"
#include "QtPasteboard.h"
#include "ReturnOnFocusedButton.h"
#include "SettingsRequestChannel.h"
#include "UnixSignalWatcher.h"
#include "X11AccessibilityTrust.h"
#include "X11KeyCapture.h"
#include "X11KeyMonitors.h"
#include "X11KeySynthesizer.h"
#include "X11SessionProbe.h"
#include "X11SynthesizedKeys.h"
#include "X11Workspace.h"
#include "common/IcuDateText.h"
#include "common/RandomUuidSource.h"
#include "common/SystemClock.h"
#include "foundation/AppSettings.h"
#include "foundation/DiagnosticService.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "onboarding/OnboardingService.h"
#include "onboarding/QtOnboardingWindows.h"
#include "palette/PaletteController.h"
#include "palette/QtPaletteWindows.h"
#include "palette/WindowController.h"
#include "settings/SettingsEnvironment.h"
#include "shell/AppDelegate.h"
#include "shell/AppSetupService.h"
#include "shell/KeyboardController.h"
#include "shell/KeystrokeSynthesisFlag.h"
#include "shell/MenuBarController.h"
#include "shell/QtAppWindows.h"
#include "shell/QtStatusBar.h"
#include "shell/ServiceCoordinator.h"
#include "shell/SoftwareUpdateService.h"
#include "shell/TextInsertionService.h"
#include "shell/WindowManagementService.h"

namespace quorvel {

// The composition root: owns every long-lived object of the running program and wires
// the core to the Linux adapters; the application delegate runs the program's life.
class Application final {
public:
    // Settings and the library are kept in `configurationFolder`.
    explicit Application(const std::filesystem::path& configurationFolder);
    ~Application();

    // Runs the event loop until the program quits; returns the exit status, which is
    // kUnsavedChangesStatus when the last changes could not be saved.
    int run();
    static constexpr int kUnsavedChangesStatus = 1;

    // Created on first use, by the General settings tab: no update check runs before.
    SoftwareUpdateService& softwareUpdateService();
    // What the settings window's tabs work with.
    SettingsEnvironment settingsEnvironment();

private:
    static constexpr std::chrono::milliseconds kClipboardHandOverLimit{1000};

    // The windows' contents: the settings view, and the prompt editor for one request.
    std::unique_ptr<QWidget> makeSettingsContent();
    QtAppWindows::Editor makeEditor(PromptEditorRequest request);
    void listenForSettingsRequests(const std::filesystem::path& configurationFolder);

    // "Quit Quorvel": asks first about unsaved changes in an open prompt editor. A signal
    // or the end of the session quits without asking.
    void quitFromMenu();
    // Both false when something could not be saved.
    bool shutDown();
    bool saveEverything();
    void finishPasting();

    SystemClock clock_;
    RandomUuidSource uuids_;
    QtMainLoop mainLoop_;
    std::unique_ptr<JsonFilePreferences> preferences_;
    std::unique_ptr<DiskLibraryFile> libraryFile_;
    std::unique_ptr<UnixSignalWatcher> signalWatcher_;
    std::unique_ptr<QtHttpClient> httpClient_;
    std::unique_ptr<LinuxSystemInfo> systemInfo_;
    std::unique_ptr<QtAnalyticsClient> analyticsClient_;
    std::unique_ptr<BuiltInPrompts> builtInPrompts_;
    std::unique_ptr<PromptStore> promptStore_;
    std::unique_ptr<QtAppearance> appearance_;
    std::unique_ptr<AppSettings> settings_;
    // Keys, clipboard and desktop on X11; whatever uses them is declared after them.
    X11SynthesizedKeys synthesizedKeys_;
    std::unique_ptr<X11KeyMonitors> keyMonitors_;
    std::unique_ptr<X11KeySynthesizer> keySynthesizer_;
    std::unique_ptr<X11KeyCapture> keyCapture_;
    // The Debug tab's session check and its log export.
    X11SessionProbe sessionProbe_;
    PrivateFileFolder privateFiles_{PrivateFileFolder::defaultFolder()};
    std::unique_ptr<QtPasteboard> pasteboard_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11AccessibilityTrust> accessibilityTrust_;
    std::unique_ptr<QtAlerts> alerts_;
    ReturnOnFocusedButton returnOnFocusedButton_;
    IcuDateText dateText_;
    std::unique_ptr<KeystrokeSynthesisFlag> keystrokeSynthesisFlag_;
    QtCrashReporter crashReporter_;
    QtStatusBar statusBar_;
    std::unique_ptr<QtAppWindows> appWindows_;
    QtPaletteWindows paletteWindows_;
    std::unique_ptr<QtOnboardingWindows> onboardingWindows_;
    // Services, then controllers, then the delegate that wires and runs them.
    std::unique_ptr<TextInsertionService> textInsertionService_;
    std::unique_ptr<WindowManagementService> windowManagementService_;
    std::unique_ptr<ServiceCoordinator> coordinator_;
    std::unique_ptr<DiagnosticService> diagnosticService_;
    std::unique_ptr<AppSetupService> appSetupService_;
    std::unique_ptr<OnboardingService> onboardingService_;
    std::unique_ptr<PaletteController> paletteController_;
    std::unique_ptr<MenuBarController> menuBarController_;
    std::unique_ptr<KeyboardController> keyboardController_;
    // Its panels show views of the library, the selection and the settings.
    std::unique_ptr<WindowController> windowController_;
    std::unique_ptr<AppDelegate> delegate_;
    // A second `quorvel` asks through it for the settings window.
    std::unique_ptr<SettingsRequestServer> settingsRequests_;
    std::unique_ptr<FeedUpdater> updater_;
    std::unique_ptr<SoftwareUpdateService> softwareUpdateService_;
};

}  // namespace quorvel
