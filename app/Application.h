#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "FeedUpdater.h"
#include "JsonFilePreferences.h"
#include "LinuxSystemInfo.h"
#include "PrivateFileFolder.h"
#include "QtAlerts.h"
#include "QtAnalyticsClient.h"
#include "QtAppearance.h"
#include "QtHttpClient.h"
#include "QtMainLoop.h"
#include "QtPasteboard.h"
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
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "palette/PaletteController.h"
#include "palette/QtPaletteWindows.h"
#include "palette/WindowController.h"
#include "settings/SettingsEnvironment.h"
#include "shell/KeyboardController.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/KeystrokeSynthesisFlag.h"
#include "shell/ServiceCoordinator.h"
#include "shell/SoftwareUpdateService.h"
#include "shell/TextInsertionService.h"

namespace quorvel {

// The composition root: owns every long-lived object of the running program and
// wires the core to the Linux adapters. It also receives what the key monitors and the
// palette window reported and hands it to the coordinator.
class Application final : public KeyboardControllerDelegate, public WindowControllerDelegate {
public:
    // Settings and the library are kept in `configurationFolder`.
    explicit Application(const std::filesystem::path& configurationFolder);
    ~Application();

    // Runs the event loop until the program quits; returns the exit status, which is
    // kUnsavedChangesStatus when the last changes could not be saved.
    int run();
    static constexpr int kUnsavedChangesStatus = 1;

    void keyboardShowPalette() override { coordinator_->showPalette(); }
    bool keyboardIsPaletteVisible() override { return coordinator_->isPaletteVisible(); }
    void keyboardHidePalette() override { coordinator_->hidePalette(); }
    void keyboardNavigateUp() override { paletteController_->navigateUp(); }
    void keyboardNavigateDown() override { paletteController_->navigateDown(); }
    void keyboardNewPrompt() override { coordinator_->createNewPrompt(); }
    void keyboardQuickSlot(int slot) override;

    void windowControllerDidMovePalette() override {}
    void windowControllerShouldHidePalette() override { coordinator_->hidePalette(); }

    // Created on first use, by the General settings tab: no update check runs before.
    SoftwareUpdateService& softwareUpdateService();
    // What the settings window's tabs work with.
    SettingsEnvironment settingsEnvironment();

private:
    static constexpr std::chrono::milliseconds kClipboardHandOverLimit{1000};

    // Both false when something could not be saved.
    bool shutDown();
    bool saveEverything();
    void finishPasting();

    SystemClock clock_;
    RandomUuidSource uuids_;
    QtMainLoop mainLoop_;
    std::unique_ptr<JsonFilePreferences> preferences_;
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
    IcuDateText dateText_;
    std::unique_ptr<KeystrokeSynthesisFlag> keystrokeSynthesisFlag_;
    std::unique_ptr<TextInsertionService> textInsertionService_;
    QtPaletteWindows paletteWindows_;
    std::unique_ptr<PaletteController> paletteController_;
    // Its panels show views of the library, the selection and the settings: it goes first.
    std::unique_ptr<WindowController> windowController_;
    std::unique_ptr<ServiceCoordinator> coordinator_;
    std::unique_ptr<KeyboardController> keyboardController_;
    std::unique_ptr<FeedUpdater> updater_;
    std::unique_ptr<SoftwareUpdateService> softwareUpdateService_;
};

}  // namespace quorvel
