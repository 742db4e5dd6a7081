/*
 * Keeps one settings window and at most one prompt-editor panel, creating each through AppWindows
 * on first need and reusing it afterwards. showPromptEditor will not replace a visible editor that
 * holds unsaved changes. Otherwise it fills the panel with a new request whose cancel path closes
 * the panel before the caller's handler runs.
 */
#include "shell/WindowManagementService.h"

#include <utility>

#include "foundation/AppSettings.h"
#include "foundation/LogService.h"

namespace quorvel {

WindowManagementService::WindowManagementService(AppWindows& windows, AppSettings& appSettings)
    : windows_(windows), appSettings_(appSettings) {}

// The base 500 by 550 size is scaled on both axes by the font size's factor; a factor of 1.2 would
// give 600 by 660.
Size WindowManagementService::editorPanelSize(FontSize fontSize) {
    const double factor = windowScaleFactor(fontSize);
    return Size{kEditorBaseSize.width * factor, kEditorBaseSize.height * factor};
}

void WindowManagementService::showSettingsWindow() {
    if (!settingsWindow_) {
        settingsWindow_ = windows_.createSettingsWindow(WindowParameters{kSettingsTitle, kSettingsSize, false, false});
        logSuccess("Settings window created", LogCategory::window);
    }
    settingsWindow_->bringToFront();
    logDebug("Settings window opened", LogCategory::settings);
}

bool WindowManagementService::showPromptEditor(const Prompt& prompt, std::vector<std::string> categories,
                                               PromptEditorRequest::SaveHandler onSave,
                                               std::function<void()> onCancel) {
    logDebug("Showing prompt editor for: " + prompt.title, LogCategory::ui);
    if (promptEditorWindow_ && promptEditorWindow_->isVisible() && promptEditorWindow_->hasUnsavedChanges()) {
        // Replacing the editor would throw away what the user typed.
        logInfo("Prompt editor has unsaved changes; bringing it to the front", LogCategory::ui);
        promptEditorWindow_->bringToFront();
        return false;
    }
    const FontSize fontSize = appSettings_.fontSize();
    // The close step is wrapped by lifetime_ before it goes into the editor's cancel closure.
    auto closeEditor = lifetime_.guard([this] { closePromptEditor(); });
    auto cancel = [closeEditor = std::move(closeEditor), onCancel = std::move(onCancel)] {
        // Closing drops the panel and, with it, this closure: work on copies.
        const auto close = closeEditor;
        const auto callback = onCancel;
        close();
        if (callback) callback();
    };
    // A panel already held keeps the size it was built with; only a newly built one takes the
    // current font size.
    if (!promptEditorWindow_) {
        promptEditorWindow_ =
            windows_.createEditorPanel(WindowParameters{kEditorTitle, editorPanelSize(fontSize), true, true});
        logSuccess("Prompt editor window created", LogCategory::window);
    }
    promptEditorWindow_->showEditor(
        PromptEditorRequest{prompt, std::move(categories), fontSize, std::move(onSave), std::move(cancel)});
    promptEditorWindow_->bringToFront();
    return true;
}

void WindowManagementService::closePromptEditor() {
    // The reset runs even when no panel is held, and the log line is written in either case.
    if (promptEditorWindow_) promptEditorWindow_->close();
    promptEditorWindow_.reset();
    logDebug("Prompt editor window closed", LogCategory::window);
}

}  // namespace quorvel
