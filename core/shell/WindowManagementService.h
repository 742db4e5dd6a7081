#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/LifetimeGuard.h"
#include "foundation/FontSize.h"
#include "platform/AppWindows.h"

namespace quorvel {

class AppSettings;

// Owns the settings window and the prompt-editor panel: builds each on first use,
// reuses it, and brings it to the front with the keyboard focus. Main thread only.
class WindowManagementService {
public:
    static constexpr const char* kSettingsTitle = "Quorvel Settings";
    static constexpr const char* kEditorTitle = "Edit Prompt";
    static constexpr Size kSettingsSize{900, 650};
    static constexpr Size kEditorBaseSize{500, 550};

    WindowManagementService(AppWindows& windows, AppSettings& appSettings);
    WindowManagementService(const WindowManagementService&) = delete;
    WindowManagementService& operator=(const WindowManagementService&) = delete;

    // Built once, at the font size of its first opening; kept for the rest of the run.
    void showSettingsWindow();
    // Puts a new editor for the prompt into the panel (built at the current font size
    // when none is held) and brings it to the front. An open editor holding unsaved
    // changes is only brought to the front, its text kept; the answer is then false.
    // Cancel closes the panel before `onCancel` runs; after a save the caller closes it.
    bool showPromptEditor(const Prompt& prompt, std::vector<std::string> categories,
                          PromptEditorRequest::SaveHandler onSave, std::function<void()> onCancel);
    // Closes and drops the panel: the next editor gets a new one, sized for the font
    // size of that moment.
    void closePromptEditor();

    static Size editorPanelSize(FontSize fontSize);

    HostedWindow* settingsWindow() const { return settingsWindow_.get(); }
    EditorPanel* promptEditorWindow() const { return promptEditorWindow_.get(); }

private:
    AppWindows& windows_;
    AppSettings& appSettings_;
    std::unique_ptr<HostedWindow> settingsWindow_;
    std::unique_ptr<EditorPanel> promptEditorWindow_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
