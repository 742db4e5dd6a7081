/*
 * Builds every long-lived object of the running program in dependency order and wires them
 * together: logging, preferences and analytics first, then the prompt library, the X11 adapters,
 * the services, the controllers and the delegate that receives references to all of them. `run`
 * hands control to the delegate and the Qt event loop. When the loop returns, `shutDown` finishes
 * a paste under way, lets the delegate and analytics finish, and saves the library before the
 * preferences. The destructor clears the pointers that the constructor gave to static services and
 * to the X11 connection-lost handler.
 */
#include "Application.h"

#include <QApplication>

#include "X11Session.h"
#include "common/NotificationCenter.h"
#include "editor/PromptEditorView.h"
#include "foundation/AnalyticsService.h"
#include "foundation/LogService.h"
#include "foundation/ShortcutLabel.h"
#include "settings/SettingsView.h"
#include "shell/PermissionManager.h"
#include "shell/QuitFromMenu.h"

namespace quorvel {

Application::Application(const std::filesystem::path& configurationFolder) {
    // Configured before anything else is built; it keeps pointers to these three members, which
    // the destructor clears as its last step.
    LogService::configure(&mainLoop_, &clock_, &uuids_);
    preferences_ =
        std::make_unique<JsonFilePreferences>(mainLoop_, configurationFolder / JsonFilePreferences::fileName);
    // A Unix signal ends the Qt event loop the same way the menu does, but without asking about
    // unsaved changes; `run` still goes through `shutDown` afterwards, so the final save happens.
    signalWatcher_ = std::make_unique<UnixSignalWatcher>([](int) { QApplication::quit(); });
    httpClient_ = std::make_unique<QtHttpClient>();
    systemInfo_ = std::make_unique<LinuxSystemInfo>();
    analyticsClient_ = std::make_unique<QtAnalyticsClient>();
    // The environment holds raw pointers to members built above; the destructor replaces it with
    // an empty one. The host and the project key come from build-time macros.
    AnalyticsService::configure(AnalyticsEnvironment{&mainLoop_, &clock_, &uuids_, preferences_.get(),
                                                     analyticsClient_.get(), httpClient_.get(), systemInfo_.get(),
                                                     QUORVEL_ANALYTICS_HOST, QUORVEL_ANALYTICS_PROJECT_KEY});
    // The library comes first: it loads, and may install the built-in prompts, before anything reads it.
    builtInPrompts_ = std::make_unique<BuiltInPrompts>(uuids_, clock_);
    libraryFile_ = std::make_unique<DiskLibraryFile>(mainLoop_, configurationFolder / DiskLibraryFile::fileName);
    // The store takes references, so the preferences, the library file and the built-in prompts
    // must outlive it: they are declared before `promptStore_` and are therefore destroyed after
    // it.
    promptStore_ =
        std::make_unique<PromptStore>(mainLoop_, clock_, uuids_, *preferences_, *libraryFile_, *builtInPrompts_);
    appearance_ = std::make_unique<QtAppearance>();
    settings_ = std::make_unique<AppSettings>(*preferences_, mainLoop_, *appearance_);
    // The monitors and the synthesizer share the one `synthesizedKeys_` object, which is declared
    // before both.
    keyMonitors_ = std::make_unique<X11KeyMonitors>(synthesizedKeys_, mainLoop_);
    keySynthesizer_ = std::make_unique<X11KeySynthesizer>(synthesizedKeys_);
    keyCapture_ = std::make_unique<X11KeyCapture>();
    pasteboard_ = std::make_unique<QtPasteboard>();
    workspace_ = std::make_unique<X11Workspace>();
    accessibilityTrust_ = std::make_unique<X11AccessibilityTrust>();
    alerts_ = std::make_unique<QtAlerts>();

    // `configure` comes before the first call to `shared()`; the same shared instance is later
    // handed to the delegate.
    PermissionManager::configure(accessibilityTrust_.get(), workspace_.get(), alerts_.get(), &mainLoop_);
    PermissionManager::shared();
    // The windows get factories instead of finished views: the settings content and each editor
    // are built on demand through `makeSettingsContent` and `makeEditor`, whose lambdas capture
    // `this`.
    appWindows_ =
        std::make_unique<QtAppWindows>([this] { return makeSettingsContent(); },
                                       [this](PromptEditorRequest request) { return makeEditor(std::move(request)); });
    // One flag shared by the text insertion service and the keyboard controller, both built below
    // with a reference to it.
    keystrokeSynthesisFlag_ = std::make_unique<KeystrokeSynthesisFlag>(mainLoop_);
    textInsertionService_ = std::make_unique<TextInsertionService>(
        *promptStore_, TextInsertionService::Ports{*pasteboard_, *workspace_, *keySynthesizer_, *accessibilityTrust_,
                                                   *keystrokeSynthesisFlag_, mainLoop_, clock_, dateText_});
    windowManagementService_ = std::make_unique<WindowManagementService>(*appWindows_, *settings_);
    coordinator_ = std::make_unique<ServiceCoordinator>(
        *promptStore_, *settings_, ServiceCoordinator::Ports{*workspace_, *pasteboard_, mainLoop_, uuids_, clock_},
        [](const KeyboardShortcut& shortcut) { return shortcutLabel(shortcut); });
    diagnosticService_ = std::make_unique<DiagnosticService>();
    appSetupService_ = std::make_unique<AppSetupService>();
    paletteController_ = std::make_unique<PaletteController>(promptStore_.get());
    // The menu's quit item goes through `quitFromMenu`, which may ask first, not straight to
    // `QApplication::quit`.
    menuBarController_ = std::make_unique<MenuBarController>(
        nullptr, *promptStore_, *settings_,
        MenuBarController::Ports{statusBar_, *preferences_, mainLoop_, [this] { quitFromMenu(); }});
    keyboardController_ =
        std::make_unique<KeyboardController>(nullptr, *settings_,
                                             KeyboardController::Ports{*keyMonitors_, *workspace_, *accessibilityTrust_,
                                                                       mainLoop_, clock_, *keystrokeSynthesisFlag_});
    windowController_ = std::make_unique<WindowController>(nullptr, paletteWindows_, *preferences_, mainLoop_);
    // Needs `keyboardController_` to exist already, because it takes a reference to that
    // controller's matching pause.
    onboardingWindows_ = std::make_unique<QtOnboardingWindows>(OnboardingEnvironment{
        *settings_, *promptStore_, *builtInPrompts_, uuids_, clock_, mainLoop_, *workspace_,
        NotificationCenter::defaultCenter(), *keyCapture_, keyboardController_->matchingPause(), *alerts_});
    onboardingService_ = std::make_unique<OnboardingService>(*settings_, *onboardingWindows_);
    // The onboarding service is passed as a pointer, the other parts as references.
    delegate_ = std::make_unique<AppDelegate>(
        AppDelegate::Parts{*promptStore_, *settings_, *coordinator_, *diagnosticService_, *appSetupService_,
                           *textInsertionService_, *windowManagementService_, PermissionManager::shared(),
                           *paletteController_, *menuBarController_, *keyboardController_, *windowController_,
                           onboardingService_.get()},
        AppDelegate::Ports{crashReporter_, *accessibilityTrust_, *workspace_, mainLoop_,
                           QUORVEL_CRASH_REPORT_ENDPOINT});
    // Comes after `coordinator_` is built, because the request callback calls
    // `coordinator_->showSettings()`.
    listenForSettingsRequests(configurationFolder);
    // The session ends or the X server goes away: what waits to be saved is saved before the process ends.
    setX11ConnectionLostHandler([this] {
        // Saves only when the handler runs on the main thread; when it is called from any other
        // thread, nothing is saved.
        if (mainLoop_.isMainThread()) saveEverything();
    });
}

Application::~Application() {
    // The shared permission manager goes below, the keyboard controller with the members
    // declared after the diagnostics.
    diagnosticService_->forgetServices();
    // Cleared before the members go, because the handler's lambda captures `this` and calls
    // `saveEverything`.
    setX11ConnectionLostHandler(nullptr);
    PermissionManager::configure(nullptr, nullptr, nullptr, nullptr);
    AnalyticsService::configure({});
    LogService::configure(nullptr, nullptr, nullptr);
}

int Application::run() {
    delegate_->applicationDidFinishLaunching();
    const int status = QApplication::exec();
    // Runs whatever status the loop returned, so a failing loop still gets its final save.
    const bool saved = shutDown();
    // A nonzero loop status wins over the save result. For example, a loop status of 0 with a
    // failed library save gives `kUnsavedChangesStatus` (1), and a loop status of 3 gives 3 either
    // way.
    if (status != 0) return status;
    return saved ? 0 : kUnsavedChangesStatus;
}

void Application::listenForSettingsRequests(const std::filesystem::path& configurationFolder) {
    settingsRequests_ = std::make_unique<SettingsRequestServer>(settingsRequest::socketPath(configurationFolder),
                                                                [this] { coordinator_->showSettings(); });
    // A socket that cannot be opened is only logged; the program keeps running without the
    // second-launch path.
    if (!settingsRequests_->isListening()) {
        logWarning("A second launch cannot open the settings: " + settingsRequests_->error(), LogCategory::app);
    }
}

std::unique_ptr<QWidget> Application::makeSettingsContent() {
    return std::make_unique<SettingsView>(settingsEnvironment());
}

QtAppWindows::Editor Application::makeEditor(PromptEditorRequest request) {
    auto editor = std::make_unique<PromptEditorView>(std::move(request.prompt), std::move(request.categories),
                                                     request.fontSize, uuids_, std::move(request.onSave),
                                                     std::move(request.onCancel));
    PromptEditorViewModel& model = editor->model();
    // The lambda keeps a reference to the model inside the view. Moving the `unique_ptr` into
    // `Editor` does not move the view, so the reference stays valid for as long as the editor
    // lives.
    return QtAppWindows::Editor{std::move(editor), [&model] { return model.hasUnsavedChanges(); }};
}

SoftwareUpdateService& Application::softwareUpdateService() {
    // Built on the first call; every later call returns the same service.
    if (!softwareUpdateService_) {
        // Without a feed and its key in the build there is no updater, and the service says so.
        const std::string feed = QUORVEL_UPDATE_FEED_URL;
        const std::string key = QUORVEL_UPDATE_PUBLIC_KEY;
        // Both the feed and the key must be non-empty; otherwise `updater_` stays null and the
        // service is given a null updater.
        if (!feed.empty() && !key.empty()) {
            updater_ = std::make_unique<FeedUpdater>(*httpClient_, FeedUpdater::Feed{feed, key}, QUORVEL_VERSION);
        }
        softwareUpdateService_ = std::make_unique<SoftwareUpdateService>(
            updater_.get(),
            SoftwareUpdateService::Ports{mainLoop_, clock_, dateText_, *preferences_, *workspace_, *systemInfo_});
    }
    return *softwareUpdateService_;
}

// Fills the environment with raw pointers into this object's members. The update service is handed
// over as a callable, so it is created only when a tab calls it.
SettingsEnvironment Application::settingsEnvironment() {
    SettingsEnvironment environment;
    environment.settings = settings_.get();
    environment.promptStore = promptStore_.get();
    environment.loop = &mainLoop_;
    environment.preferences = preferences_.get();
    environment.alerts = alerts_.get();
    environment.clock = &clock_;
    environment.uuids = &uuids_;
    environment.keyCapture = keyCapture_.get();
    environment.shortcutMatchingPause = &keyboardController_->matchingPause();
    environment.softwareUpdateService = [this]() -> SoftwareUpdateService& { return softwareUpdateService(); };
    environment.pasteboard = pasteboard_.get();
    environment.workspace = workspace_.get();
    environment.systemInfo = systemInfo_.get();
    environment.sessionProbe = &sessionProbe_;
    environment.privateFiles = &privateFiles_;
    environment.keyboardController = keyboardController_.get();
    environment.testCrashReportCapture = [this] { return delegate_->testCrashReportCapture(); };
    return environment;
}

void Application::quitFromMenu() {
    // Quits only when `mayQuitFromMenu` returns true after its question through the alerts.
    if (mayQuitFromMenu(*alerts_)) QApplication::quit();
}

bool Application::shutDown() {
    finishPasting();
    delegate_->applicationWillTerminate();
    // The final batch must leave before the process ends; a dead network only delays exit briefly.
    analyticsClient_->waitForDeliveries(std::chrono::seconds(3));
    return saveEverything();
}

bool Application::saveEverything() {
    // An edit of the last half second is still waiting for the debounced save. The library
    // goes first: once it is written, a library moving out of the preferences leaves them,
    // and the preferences saved next no longer hold it.
    const bool librarySaved = promptStore_->flushPendingSave();
    // A failed final save has been reported; the exit status says so too.
    const bool preferencesSaved = preferences_->flush();
    // The two saves are separate statements, so the preferences are flushed even when the library
    // save failed; the result is true only when both succeeded.
    return librarySaved && preferencesSaved;
}

void Application::finishPasting() {
    // A paste under way puts the user's clipboard back and records its use before we go
    // (the service bounds the wait), ...
    bool finished = false;
    // The callback may arrive with a later event, so the loop processes events, blocking between
    // them, until the callback sets `finished`.
    textInsertionService_->finishForQuit([&finished] { finished = true; });
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // ... and a clipboard manager keeps what we own on the clipboard once we are gone.
    if (pasteboard_->handOverToClipboardManager(kClipboardHandOverLimit)) {
        logInfo("Clipboard handed over to the clipboard manager", LogCategory::app);
    }
}

}  // namespace quorvel
