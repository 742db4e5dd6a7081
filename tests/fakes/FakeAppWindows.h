#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AppWindows.h"

namespace quorvel {

// What one settings window or editor panel was asked to do. It outlives the program's
// handle, so a test can look at a panel the program has dropped (`dropped`).
struct FakeWindowState {
    explicit FakeWindowState(WindowParameters parameters) : parameters(std::move(parameters)) {}

    WindowParameters parameters;
    bool visible = false;
    bool dropped = false;
    int frontCount = 0;
    // Editor panels: the editor shown now, and whether the user changed it.
    std::optional<PromptEditorRequest> request;
    bool unsavedChanges = false;
    int editorCount = 0;

    // The editor's Save with the prompt as the user left it; answers what the editor then shows.
    std::optional<std::string> save(const Prompt& edited) const {
        const auto onSave = request->onSave;  // the panel may be dropped meanwhile
        return onSave(edited);
    }
    void cancel() const {
        const auto onCancel = request->onCancel;
        onCancel();
    }
};

// The program's handle on a fake settings window or editor panel.
class FakeWindowHandle final : public EditorPanel {
public:
    explicit FakeWindowHandle(FakeWindowState& state) : state_(state) {}
    ~FakeWindowHandle() override { state_.dropped = true; }

    void bringToFront() override {
        state_.visible = true;
        ++state_.frontCount;
    }
    void close() override { state_.visible = false; }
    bool isVisible() const override { return state_.visible; }
    void showEditor(PromptEditorRequest request) override {
        state_.request.emplace(std::move(request));
        state_.unsavedChanges = false;
        ++state_.editorCount;
    }
    bool hasUnsavedChanges() const override { return state_.unsavedChanges; }

private:
    FakeWindowState& state_;
};

// Keeps the state of every window it built.
class FakeAppWindows final : public AppWindows {
public:
    std::unique_ptr<HostedWindow> createSettingsWindow(const WindowParameters& parameters) override {
        settingsWindows.push_back(std::make_unique<FakeWindowState>(parameters));
        return std::make_unique<FakeWindowHandle>(*settingsWindows.back());
    }
    std::unique_ptr<EditorPanel> createEditorPanel(const WindowParameters& parameters) override {
        editorPanels.push_back(std::make_unique<FakeWindowState>(parameters));
        return std::make_unique<FakeWindowHandle>(*editorPanels.back());
    }

    // The newest editor panel.
    FakeWindowState& editorPanel() const { return *editorPanels.back(); }

    std::vector<std::unique_ptr<FakeWindowState>> settingsWindows;
    std::vector<std::unique_ptr<FakeWindowState>> editorPanels;
};

}  // namespace quorvel
