#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/AppWindows.h"

namespace quorvel {

// The settings window and the prompt-editor panel as Qt windows. The settings window
// has a fixed size; the editor panel is a resizable tool window above the others. Each
// opens centred on the primary screen and kept within its available area. Both
// only hide when closed, and take the keyboard focus whenever they are brought to the
// front, also when shown again after being hidden.
class QtAppWindows final : public AppWindows {
public:
    // The settings window's content, built once with the window.
    using SettingsContent = std::function<std::unique_ptr<QWidget>()>;
    // An editor for a request, and how to ask it whether it holds unsaved changes.
    struct Editor {
        std::unique_ptr<QWidget> widget;
        std::function<bool()> hasUnsavedChanges;
    };
    using EditorContent = std::function<Editor(PromptEditorRequest)>;

    QtAppWindows(SettingsContent settingsContent, EditorContent editorContent);

    std::unique_ptr<HostedWindow> createSettingsWindow(const WindowParameters& parameters) override;
    std::unique_ptr<EditorPanel> createEditorPanel(const WindowParameters& parameters) override;

    // The top-level widget of the newest settings window and editor panel, for tests.
    QWidget* settingsWindow() const { return settingsWindow_; }
    QWidget* editorPanel() const { return editorPanel_; }

private:
    SettingsContent settingsContent_;
    EditorContent editorContent_;
    QPointer<QWidget> settingsWindow_;
    QPointer<QWidget> editorPanel_;
};

}  // namespace quorvel
