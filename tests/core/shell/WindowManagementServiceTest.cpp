/*
 * Tests how WindowManagementService builds, reuses, sizes and closes the settings window and the
 * prompt editor panel through a FakeAppWindows. The fake records each window's parameters,
 * visibility, bring-to-front count and whether it was dropped. Each test reads those records and
 * the log entries kept by TestEnvironment, while AppSettings supplies the font size that the
 * editor panel's size follows. The service is held by pointer so that a test can destroy it while
 * a panel it opened is still alive.
 */
#include "shell/WindowManagementService.h"

#include <gtest/gtest.h>

#include "fakes/FakeAppWindows.h"
#include "fakes/FakeAppearance.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"

namespace quorvel {
namespace {

class WindowManagementServiceTest : public ::testing::Test {
protected:
    // A prompt with a fresh id, the given title and the text "text", created and modified at the
    // fake clock's present time.
    Prompt prompt(const std::string& title) {
        return Prompt(env.uuids, env.uuids.newUuid(), title, "text", {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                      env.clock.now(), 0, {}, 0);
    }
    // Opens the editor on the prompt with one category, "Work", and a save callback that returns
    // std::nullopt; onCancel may be null.
    void showEditor(const std::string& title, std::function<void()> onCancel = nullptr) {
        service->showPromptEditor(
            prompt(title), {"Work"}, [](const Prompt&) { return std::nullopt; }, std::move(onCancel));
    }

    TestEnvironment env;
    FakeAppearance appearance;
    AppSettings settings{env.preferences, env.loop, appearance};
    FakeAppWindows windows;
    std::unique_ptr<WindowManagementService> service = std::make_unique<WindowManagementService>(windows, settings);
};

TEST_F(WindowManagementServiceTest, TheSettingsWindowIsBuiltOnceAtItsFixedSizeAndBroughtToTheFrontEachTime) {
    // The font size is changed first to show that the settings window's size, unlike the editor
    // panel's, does not follow it.
    settings.fontSizeString.set("Extra Large");
    service->showSettingsWindow();
    windows.settingsWindows[0]->visible = false;  // closed with the title-bar button
    service->showSettingsWindow();

    ASSERT_EQ(windows.settingsWindows.size(), 1u);
    const auto& window = *windows.settingsWindows[0];
    EXPECT_EQ(window.parameters.title, "Quorvel Settings");
    EXPECT_EQ(window.parameters.size, (Size{900, 650}));
    EXPECT_FALSE(window.parameters.resizable);
    EXPECT_TRUE(window.visible);
    // One bring-to-front per call to showSettingsWindow, the first call included.
    EXPECT_EQ(window.frontCount, 2);
    EXPECT_EQ(env.logEntriesContaining("Settings window created").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Settings window opened").size(), 2u);
}

TEST_F(WindowManagementServiceTest, TheEditorPanelIsSizedForTheFontSize) {
    // Each expected size is Medium's 500 by 550 scaled: by 0.95 for Small, 1.1 for Large and 1.25
    // for Extra Large, while Huge expects Medium's size unchanged.
    const std::vector<std::pair<std::string, Size>> cases = {{"Small", {475, 522.5}},
                                                             {"Medium", {500, 550}},
                                                             {"Large", {550, 605}},
                                                             {"Extra Large", {625, 687.5}},
                                                             {"Huge", {500, 550}}};
    for (const auto& [fontSize, size] : cases) {
        SCOPED_TRACE(fontSize);
        settings.fontSizeString.set(fontSize);
        showEditor("New Prompt");
        const auto& panel = windows.editorPanel();
        EXPECT_EQ(panel.parameters.size, size);
        EXPECT_EQ(panel.parameters.title, "Edit Prompt");
        EXPECT_TRUE(panel.parameters.resizable);
        EXPECT_TRUE(panel.parameters.floating);
        EXPECT_EQ(panel.request->fontSize, settings.fontSize());
        service->closePromptEditor();
        // Closing drops the panel, so every case builds a new one.
        EXPECT_TRUE(panel.dropped);
    }
}

TEST_F(WindowManagementServiceTest, APanelClosedWithItsTitleBarButtonIsReusedAtItsOldSize) {
    showEditor("First");
    windows.editorPanel().visible = false;
    settings.fontSizeString.set("Large");
    showEditor("Second");
    ASSERT_EQ(windows.editorPanels.size(), 1u);
    // The size the panel was built with, Medium's, not Large's 550 by 605.
    EXPECT_EQ(windows.editorPanel().parameters.size, (Size{500, 550}));
    EXPECT_EQ(windows.editorPanel().request->prompt.title, "Second");
    EXPECT_TRUE(windows.editorPanel().visible);
}

TEST_F(WindowManagementServiceTest,
       CancelClosesThePanelBeforeTheCallersCallbackAndOnlyTheCallbackOnceTheServiceIsGone) {
    bool droppedWhenCalled = false;
    // The callback reads the dropped flag at the moment it runs, which shows that the panel was
    // closed before the callback was called.
    showEditor("First", [&] { droppedWhenCalled = windows.editorPanel().dropped; });
    windows.editorPanel().cancel();
    EXPECT_TRUE(droppedWhenCalled);

    int cancelled = 0;
    showEditor("Second", [&] { ++cancelled; });
    auto& panel = *windows.editorPanels.back();
    // The service is destroyed before the panel is cancelled; the caller's callback must still
    // run, exactly once.
    service.reset();
    panel.cancel();
    EXPECT_EQ(cancelled, 1);
}

TEST_F(WindowManagementServiceTest, AnEditorWithUnsavedChangesIsBroughtToTheFrontInsteadOfReplaced) {
    showEditor("Typed into");
    windows.editorPanel().unsavedChanges = true;
    // Refused: false is returned, the typed prompt stays and the panel is only brought to the
    // front a second time.
    EXPECT_FALSE(service->showPromptEditor(prompt("Another"), {}, nullptr, nullptr));
    EXPECT_EQ(windows.editorPanel().request->prompt.title, "Typed into");
    EXPECT_EQ(windows.editorPanel().frontCount, 2);

    windows.editorPanel().unsavedChanges = false;
    EXPECT_TRUE(service->showPromptEditor(prompt("Another"), {}, nullptr, nullptr));
    EXPECT_EQ(windows.editorPanel().request->prompt.title, "Another");
    // The same panel is reused and given a second editor.
    EXPECT_EQ(windows.editorPanel().editorCount, 2);
}

TEST_F(WindowManagementServiceTest, ClosingWithoutAPanelOnlyLogs) {
    service->closePromptEditor();
    EXPECT_TRUE(windows.editorPanels.empty());
    EXPECT_EQ(env.logEntriesContaining("Prompt editor window closed").size(), 1u);
}

}  // namespace
}  // namespace quorvel
