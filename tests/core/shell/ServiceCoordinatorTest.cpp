#include "shell/ServiceCoordinator.h"

#include <gtest/gtest.h>

#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeDateText.h"
#include "fakes/FakeKeyMonitors.h"
#include "fakes/FakeKeySynthesizer.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "shell/KeyboardController.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/KeystrokeSynthesisFlag.h"
#include "shell/TextInsertionService.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Step = FakeKeySynthesizer::Step;

// Forwards quick slots to the coordinator, as the application does.
class QuickSlotDelegate final : public KeyboardControllerDelegate {
public:
    explicit QuickSlotDelegate(ServiceCoordinator& coordinator) : coordinator_(coordinator) {}
    void keyboardShowPalette() override {}
    bool keyboardIsPaletteVisible() override { return false; }
    void keyboardHidePalette() override {}
    void keyboardNavigateUp() override {}
    void keyboardNavigateDown() override {}
    void keyboardNewPrompt() override {}
    void keyboardQuickSlot(int slot) override { coordinator_.selectQuickSlot(slot); }

private:
    ServiceCoordinator& coordinator_;
};

class ServiceCoordinatorTest : public ::testing::Test {
protected:
    ServiceCoordinatorTest() {
        store.prompts.set({});
        addPrompt("Greeting", "Hello from slot one", 1);
        addPrompt("Review", "Review this", 3);
        coordinator.registerServices(&insertion);
        controller.setupGlobalHotkey();
        workspace.bringToFront(workspace.addApp(42, "editor", "Editor"));
        pasteboard.setTextByOtherApplication("user's clipboard");
        keys.onStep = [this](Step step) {
            if (step != Step::commandV) return;
            pasted.push_back(pasteboard.string().value_or(""));
            pasteboard.fetch();
        };
        // Only the events of the test itself count.
        env.loop.advance(AnalyticsService::handOverDelay);
        env.analyticsClient.captured.clear();
    }

    void addPrompt(const std::string& title, const std::string& content, std::int64_t slot) {
        Prompt prompt(env.uuids, env.uuids.newUuid(), title, content, {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, slot, env.clock.now(),
                      env.clock.now(), 0, {}, static_cast<std::int64_t>(store.prompts.get().size()));
        ASSERT_TRUE(store.addPrompt(prompt).accepted());
    }

    std::vector<std::string> capturedNames() {
        env.loop.advance(AnalyticsService::handOverDelay);
        std::vector<std::string> names;
        for (const auto& each : env.analyticsClient.captured) names.push_back(each.event);
        return names;
    }

    TestEnvironment env;
    FakeAppearance appearance;
    AppSettings settings{env.preferences, env.loop, appearance};
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, builtIns};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeKeySynthesizer keys;
    FakeKeyMonitors monitors;
    FakeAccessibilityTrust trust;
    FakeDateText dateText;
    KeystrokeSynthesisFlag flag{env.loop};
    TextInsertionService insertion{store, {pasteboard, workspace, keys, trust, flag, env.loop, env.clock, dateText}};
    ServiceCoordinator coordinator{store};
    QuickSlotDelegate delegate{coordinator};
    KeyboardController controller{&delegate, settings, {monitors, workspace, trust, env.loop, env.clock, flag}};
    std::vector<std::string> pasted;
};

TEST_F(ServiceCoordinatorTest, AQuickSlotShortcutInAnotherApplicationPastesThatSlotsPrompt) {
    monitors.pressGlobal(KeyEvent{18, ModifierFlag::command | ModifierFlag::shift, false, false});
    env.loop.advance(1s);

    EXPECT_EQ(pasted, std::vector<std::string>{"Hello from slot one"});
    EXPECT_EQ(pasteboard.string(), "user's clipboard");
    EXPECT_EQ(store.prompts.get().front().usageCount, 1);
    EXPECT_EQ(env.logEntriesContaining("Quick slot 1 selection initiated").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Available quick slots: [1, 3]").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Found prompt for quick slot 1: 'Greeting'").size(), 1u);

    const auto names = capturedNames();
    EXPECT_EQ(names, (std::vector<std::string>{"quick_slot_used", "prompt_inserted", "prompt_inserted_direct"}));
    const auto& events = env.analyticsClient.captured;
    EXPECT_EQ(std::get<std::int64_t>(events[0].properties.at("slot")), 1);
    EXPECT_EQ(std::get<std::string>(events[1].properties.at("method")), "quick_slot");
    EXPECT_EQ(std::get<std::string>(events[2].properties.at("method")), "direct");
}

TEST_F(ServiceCoordinatorTest, AnEmptySlotLogsAndChangesNothing) {
    coordinator.selectQuickSlot(4);
    env.loop.advance(1s);
    EXPECT_EQ(env.logEntriesContaining("No prompt found for quick slot 4").size(), 1u);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(pasteboard.string(), "user's clipboard");
    EXPECT_TRUE(capturedNames().empty());
}

TEST_F(ServiceCoordinatorTest, WithoutThePermissionTheRenderedPromptStaysOnTheClipboardAndNoUseIsRecorded) {
    trust.trusted = false;
    coordinator.selectQuickSlot(3);
    env.loop.advance(1s);
    EXPECT_TRUE(keys.steps.empty());
    EXPECT_EQ(pasteboard.string(), "Review this");
    EXPECT_EQ(store.prompts.get()[1].usageCount, 0);
}

TEST_F(ServiceCoordinatorTest, AfterCleanupQuickSlotsInsertNothing) {
    coordinator.cleanup();
    coordinator.selectQuickSlot(1);
    env.loop.advance(1s);
    EXPECT_TRUE(pasted.empty());
}

}  // namespace
}  // namespace quorvel
