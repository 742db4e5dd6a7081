#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FontSize.h"
#include "library/Prompt.h"
#include "platform/Geometry.h"

namespace quorvel {

// How a hosted window is built: title, content size, whether the user may resize it
// and whether it floats above ordinary windows. It is centred on the screen.
struct WindowParameters {
    std::string title;
    Size size;
    bool resizable = false;
    bool floating = false;
};

// One prompt in the prompt editor. `onSave` is handed the edited prompt and answers
// the first reason it was refused, shown in the editor, which then keeps the user's
// text; or none when it was stored. `onCancel` runs on Cancel and Escape.
struct PromptEditorRequest {
    using SaveHandler = std::function<std::optional<std::string>(const Prompt&)>;

    Prompt prompt;
    std::vector<std::string> categories;
    FontSize fontSize = FontSize::medium;
    SaveHandler onSave;
    std::function<void()> onCancel;
};

// A window of the program besides the palette. Closing it (also with its title-bar
// button) only hides it. Main thread only.
class HostedWindow {
public:
    virtual ~HostedWindow() = default;

    // Shows it in front of the other windows with the keyboard focus.
    virtual void bringToFront() = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
};

// The panel that hosts the prompt editor.
class EditorPanel : public HostedWindow {
public:
    // Puts a new editor for the request into the panel, in place of the one it held.
    virtual void showEditor(PromptEditorRequest request) = 0;
    // The editor it holds has changes the user has not saved.
    virtual bool hasUnsavedChanges() const = 0;
};

// Builds the settings window (with the settings view as its content) and the editor panel.
class AppWindows {
public:
    virtual ~AppWindows() = default;

    virtual std::unique_ptr<HostedWindow> createSettingsWindow(const WindowParameters& parameters) = 0;
    virtual std::unique_ptr<EditorPanel> createEditorPanel(const WindowParameters& parameters) = 0;
};

}  // namespace quorvel
