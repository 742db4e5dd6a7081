/*
 * Covers AppSettings over test preferences, a main loop the test drives and an appearance that
 * records what it applies. It checks how stored values are read at start, and how the keyboard
 * shortcut table is filled, repaired, stored and changed. It also checks which writes send
 * analytics events and how changes made by another program arrive. Each setting is a property
 * whose set stores the value in preferences and whose changed signal reaches observers; the
 * shortcut table is stored as encoded bytes under one key. Several tests build a second
 * AppSettings on the same preferences to stand for a later launch, and calls from other threads
 * take effect only when the loop runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/FakeAppearance.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "foundation/DefaultPosition.h"
#include "foundation/FontSize.h"
#include "foundation/MenuBarIcon.h"
#include "foundation/ThemeMode.h"

namespace quorvel {
namespace {

// Command and Shift together, the modifiers of several default combinations checked below, the
// quick slots among them.
constexpr std::uint64_t kCommandShift = kCommandModifier | kShiftModifier;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// What the settings logged ("Settings" category), after queued log calls ran.
std::vector<LogEntry> settingsLog(TestEnvironment& env) {
    std::vector<LogEntry> found;
    // An empty search text matches every entry, so this keeps all Settings entries in order.
    for (LogEntry& entry : env.logEntriesContaining("")) {
        if (entry.category == "Settings") found.push_back(std::move(entry));
    }
    return found;
}

class AppSettingsTest : public testing::Test {
protected:
    TestEnvironment env;
    FakeAppearance appearance;

    std::unique_ptr<AppSettings> makeSettings() {
        // A new instance on the same preferences, loop and appearance; calling this again stands
        // for a later launch.
        return std::make_unique<AppSettings>(env.preferences, env.loop, appearance);
    }

    // The table as stored under "keyboardShortcutsData", decoded.
    ShortcutMap storedTable() {
        // Missing or undecodable bytes fail the test and give an empty table, so later size checks
        // fail instead of crashing.
        const auto bytes = env.preferences.data(AppSettings::keyboardShortcutsDataKey);
        EXPECT_TRUE(bytes.has_value());
        if (!bytes) return {};
        const auto table = decodeShortcuts(std::string(bytes->begin(), bytes->end()));
        EXPECT_TRUE(table.has_value());
        return table.value_or(ShortcutMap{});
    }

    // Every analytics event handed to the client so far, by name, in order.
    std::vector<std::string> sentEvents() {
        // Advancing by the hand-over delay delivers queued events; the names include everything
        // captured earlier unless the test cleared the client.
        env.loop.advance(AnalyticsService::handOverDelay);
        std::vector<std::string> names;
        for (const auto& captured : env.analyticsClient.captured) names.push_back(captured.event);
        return names;
    }

    static void expectCombination(const ShortcutMap& table, ShortcutAction action, std::uint16_t keyCode,
                                  std::uint64_t modifiers) {
        // An ASSERT here returns only from this helper, so at() below never runs on a missing
        // action.
        ASSERT_TRUE(table.contains(action)) << rawValue(action);
        EXPECT_EQ(table.at(action).keyCode(), keyCode) << rawValue(action);
        EXPECT_EQ(table.at(action).modifierFlags(), modifiers) << rawValue(action);
    }

    static void expectDefaultCombinations(const ShortcutMap& table) {
        // 15 actions, each on its default combination.
        ASSERT_EQ(table.size(), 15u);
        for (const auto& [action, shortcut] : KeyboardShortcut::defaultShortcuts()) {
            expectCombination(table, action, shortcut.keyCode(), shortcut.modifierFlags());
        }
    }
};

TEST_F(AppSettingsTest, ConstructionOnEmptyPreferencesStoresOnlyTheDefaultTable) {
    const auto settings = makeSettings();

    EXPECT_EQ(settings->themeMode.get(), "Auto");
    EXPECT_EQ(settings->defaultPosition.get(), "Center of Screen");
    EXPECT_EQ(settings->savedWindowPosition.get(), std::nullopt);
    EXPECT_TRUE(settings->hideOnClickOutside.get());
    EXPECT_FALSE(settings->hasCompletedOnboarding.get());
    EXPECT_EQ(settings->onboardingVersion.get(), 0);
    EXPECT_EQ(settings->launchCount.get(), 0);
    EXPECT_TRUE(settings->enableAnimations.get());
    EXPECT_TRUE(settings->showMenuBarIcon.get());
    EXPECT_TRUE(settings->showQuickSlotsInMenuBar.get());
    EXPECT_EQ(settings->menuBarQuickSlotCount.get(), 5);
    EXPECT_EQ(settings->menuBarIcon.get(), "text.bubble");
    EXPECT_EQ(settings->fontSizeString.get(), "Medium");
    EXPECT_FALSE(settings->debugMode.get());
    EXPECT_FALSE(settings->showTechnicalInfo.get());

    expectDefaultCombinations(settings->shortcuts.get());
    expectDefaultCombinations(storedTable());
    // Defaults of the settings themselves are not written.
    std::vector<std::string> keys;
    for (const auto& [key, value] : env.preferences.values()) keys.push_back(key);
    // Only the shortcut table is written at start; values equal to their defaults stay absent from
    // preferences.
    EXPECT_EQ(keys, std::vector<std::string>{"keyboardShortcutsData"});

    EXPECT_TRUE(sentEvents().empty());
    EXPECT_TRUE(appearance.applied.empty());  // the start-up sequence applies the theme
    EXPECT_TRUE(settingsLog(env).empty());
}

TEST_F(AppSettingsTest, ReadsStoredValuesAndTreatsMistypedOnesAsAbsent) {
    env.preferences.set("themeMode", std::string("Dark"));
    env.preferences.set("savedWindowPosition", std::string("{10, 20}"));
    env.preferences.set("hideOnClickOutside", false);
    env.preferences.set("launchCount", std::int64_t{7});
    env.preferences.set("menuBarQuickSlotCount", std::int64_t{3});
    env.preferences.set("menuBarIcon", std::string("command"));
    // The preference key is fontSize; it is read into fontSizeString and converted by fontSize().
    env.preferences.set("fontSize", std::string("Large"));
    env.preferences.set("debugMode", true);
    env.preferences.set("defaultPosition", std::int64_t{2});  // wrong type
    const auto settings = makeSettings();

    EXPECT_EQ(settings->themeMode.get(), "Dark");
    EXPECT_EQ(settings->savedWindowPosition.get(), "{10, 20}");
    EXPECT_FALSE(settings->hideOnClickOutside.get());
    EXPECT_EQ(settings->launchCount.get(), 7);
    EXPECT_EQ(settings->menuBarQuickSlotCount.get(), 3);
    EXPECT_EQ(settings->menuBarIcon.get(), "command");
    EXPECT_EQ(settings->fontSize(), FontSize::large);
    EXPECT_TRUE(settings->debugMode.get());
    // The integer counts as absent, so the default position is used.
    EXPECT_EQ(settings->defaultPosition.get(), "Center of Screen");
}

TEST_F(AppSettingsTest, PartialStoredTableKeepsItsEntriesAndGainsTheMissingDefaultsSilently) {
    ShortcutMap stored = KeyboardShortcut::defaultShortcuts();
    stored.erase(ShortcutAction::newPrompt);
    stored.erase(ShortcutAction::quickSlot9);
    stored.insert_or_assign(ShortcutAction::quickSlot1, KeyboardShortcut(122, kOptionModifier));
    // Two actions on one combination stay that way: nothing is resolved at load.
    stored.insert_or_assign(ShortcutAction::quickSlot2, KeyboardShortcut(122, kOptionModifier));
    env.preferences.set(AppSettings::keyboardShortcutsDataKey, bytesOf(encodeShortcuts(stored)));

    const auto settings = makeSettings();
    const ShortcutMap& table = settings->shortcuts.get();
    // The two erased actions are filled from the defaults, making 15 again.
    ASSERT_EQ(table.size(), 15u);
    expectCombination(table, ShortcutAction::newPrompt, 45, kCommandModifier);
    expectCombination(table, ShortcutAction::quickSlot9, 25, kCommandShift);
    expectCombination(table, ShortcutAction::quickSlot1, 122, kOptionModifier);
    // Both slots keep the same combination.
    expectCombination(table, ShortcutAction::quickSlot2, 122, kOptionModifier);
    // The filled table is written back, since the stored copy now has newPrompt too.
    expectCombination(storedTable(), ShortcutAction::newPrompt, 45, kCommandModifier);
    EXPECT_EQ(storedTable().size(), 15u);
    // Filling absent entries is silent: nothing is logged.
    EXPECT_TRUE(settingsLog(env).empty());
}

TEST_F(AppSettingsTest, CorruptStoredTableIsReplacedByTheDefaultsWithOneError) {
    // Each of these fails to decode as a whole table, whichever part is wrong; 70000 does not fit
    // in the 16-bit key code.
    const char* corrupt[] = {
        "not json",
        R"(["show_palette",{"keyCode":47,"modifierFlags":1179648},"new_prompt"])",
        R"(["open_palette",{"keyCode":47,"modifierFlags":1179648}])",
        R"(["show_palette",{"keyCode":70000,"modifierFlags":1179648}])",
        R"({"show_palette":{"keyCode":47,"modifierFlags":1179648}})",
    };
    for (const char* bytes : corrupt) {
        // A fresh environment per case keeps each case's log to its own single error.
        TestEnvironment localEnv;
        FakeAppearance localAppearance;
        localEnv.preferences.set(AppSettings::keyboardShortcutsDataKey, bytesOf(bytes));
        AppSettings settings(localEnv.preferences, localEnv.loop, localAppearance);

        expectDefaultCombinations(settings.shortcuts.get());
        const auto errors = settingsLog(localEnv);
        ASSERT_EQ(errors.size(), 1u) << bytes;
        // The message starts with this prefix and then says why decoding failed.
        EXPECT_EQ(errors[0].message.rfind("Failed to decode shortcuts: ", 0), 0u);
        EXPECT_EQ(errors[0].level, LogLevel::error);
        EXPECT_EQ(errors[0].category, "Settings");
        EXPECT_GT(errors[0].message.size(), std::string("Failed to decode shortcuts: ").size());
        // The defaults that replaced the corrupt bytes are stored back at start.
        const auto stored = localEnv.preferences.data(AppSettings::keyboardShortcutsDataKey);
        const auto table = decodeShortcuts(std::string(stored->begin(), stored->end()));
        ASSERT_TRUE(table) << bytes;
        expectDefaultCombinations(*table);
    }
}

TEST_F(AppSettingsTest, QuickSlotWithoutModifiersIsRepairedWithExactlyOneWarning) {
    ShortcutMap stored = KeyboardShortcut::defaultShortcuts();
    // Quick slot 4 with no modifiers at all.
    stored.insert_or_assign(ShortcutAction::quickSlot4, KeyboardShortcut(21, 0));
    stored.insert_or_assign(ShortcutAction::navigateUp, KeyboardShortcut(32, 0));  // not a quick slot: kept
    env.preferences.set(AppSettings::keyboardShortcutsDataKey, bytesOf(encodeShortcuts(stored)));

    {
        const auto settings = makeSettings();
        expectCombination(settings->shortcuts.get(), ShortcutAction::quickSlot4, 21, kCommandShift);
        expectCombination(settings->shortcuts.get(), ShortcutAction::navigateUp, 32, 0);
        // The repaired combination is stored as well as used.
        expectCombination(storedTable(), ShortcutAction::quickSlot4, 21, kCommandShift);
    }
    // The block above destroyed the first instance; its log holds exactly one warning.
    const auto warnings = settingsLog(env);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "Fixing corrupted shortcut for quickSlot4: restoring default");
    EXPECT_EQ(warnings[0].level, LogLevel::warning);
    EXPECT_EQ(warnings[0].category, "Settings");

    // The repaired table was stored: the next launch has nothing to fix.
    const auto again = makeSettings();
    // Still one warning in total: the second instance read the repaired table.
    EXPECT_EQ(settingsLog(env).size(), 1u);
    // Repairs send no analytics event.
    EXPECT_TRUE(sentEvents().empty());
}

TEST_F(AppSettingsTest, EveryQuickSlotIsCheckedInOrderAndOnlyQuickSlots) {
    ShortcutMap stored;
    // Every action on key 100 with no modifiers, so each quick slot needs a repair.
    for (const ShortcutAction action : kAllShortcutActions) stored.emplace(action, KeyboardShortcut(100, 0));
    env.preferences.set(AppSettings::keyboardShortcutsDataKey, bytesOf(encodeShortcuts(stored)));
    const auto settings = makeSettings();

    std::vector<std::string> messages;
    for (const LogEntry& entry : settingsLog(env)) messages.push_back(entry.message);
    std::vector<std::string> expected;
    for (int slot = 1; slot <= 9; ++slot) {
        expected.push_back("Fixing corrupted shortcut for quickSlot" + std::to_string(slot) + ": restoring default");
    }
    // One warning per quick slot, in slot order 1 to 9, and none for any other action.
    EXPECT_EQ(messages, expected);
    for (const auto& [action, shortcut] : settings->shortcuts.get()) {
        const KeyboardShortcut& fallback = KeyboardShortcut::defaultShortcuts().at(action);
        // Quick slots are told apart by the prefix of their case name.
        const bool quickSlot = caseName(action).starts_with("quickSlot");
        EXPECT_EQ(shortcut.keyCode(), quickSlot ? fallback.keyCode() : 100) << rawValue(action);
        EXPECT_EQ(shortcut.modifierFlags(), quickSlot ? fallback.modifierFlags() : 0) << rawValue(action);
    }
}

TEST_F(AppSettingsTest, SetShortcutCases) {
    struct Combination {
        std::uint16_t keyCode;
        std::uint64_t modifiers;
    };
    struct Case {
        const char* name;
        ShortcutAction action;
        std::optional<Combination> value;
        std::optional<Combination> expected;  // the action's entry afterwards
        std::optional<bool> event;            // "has_shortcut" of the one event, or no event
    };
    // The palette and new prompt need at least one modifier besides Shift, while quick slots and
    // navigation keys take a bare key. A refused value leaves the previous combination, stores
    // nothing and sends no event. Clearing removes the entry and sends has_shortcut false, and
    // setting the combination already held sends nothing.
    const Case cases[] = {
        {"palette Shift-A refused", ShortcutAction::showPalette, Combination{0, kShiftModifier},
         Combination{47, kCommandShift}, std::nullopt},
        {"palette plain A refused", ShortcutAction::showPalette, Combination{0, 0}, Combination{47, kCommandShift},
         std::nullopt},
        {"new prompt Shift-N refused", ShortcutAction::newPrompt, Combination{45, kShiftModifier},
         Combination{45, kCommandModifier}, std::nullopt},
        {"palette Control-A", ShortcutAction::showPalette, Combination{0, kControlModifier},
         Combination{0, kControlModifier}, true},
        {"palette Option-Shift-A", ShortcutAction::showPalette, Combination{0, kOptionModifier | kShiftModifier},
         Combination{0, kOptionModifier | kShiftModifier}, true},
        {"new prompt Command-K", ShortcutAction::newPrompt, Combination{40, kCommandModifier},
         Combination{40, kCommandModifier}, true},
        {"quick slot plain A", ShortcutAction::quickSlot2, Combination{0, 0}, Combination{0, 0}, true},
        {"navigation plain Space", ShortcutAction::navigateDown, Combination{49, 0}, Combination{49, 0}, true},
        {"palette cleared", ShortcutAction::showPalette, std::nullopt, std::nullopt, false},
        {"same combination again", ShortcutAction::quickSlot1, Combination{18, kCommandShift},
         Combination{18, kCommandShift}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh environment per case, so each starts from the default table and counts only its
        // own events.
        TestEnvironment localEnv;
        FakeAppearance localAppearance;
        AppSettings settings(localEnv.preferences, localEnv.loop, localAppearance);
        // The bytes before the call, to check that a refused value leaves them unchanged.
        const Bytes storedBefore = *localEnv.preferences.data(AppSettings::keyboardShortcutsDataKey);

        std::optional<KeyboardShortcut> value;
        if (c.value) value.emplace(c.value->keyCode, c.value->modifiers);
        settings.setShortcut(c.action, value);

        const ShortcutMap& table = settings.shortcuts.get();
        if (c.expected) {
            expectCombination(table, c.action, c.expected->keyCode, c.expected->modifiers);
        } else {
            EXPECT_FALSE(table.contains(c.action));
        }
        const auto stored = localEnv.preferences.data(AppSettings::keyboardShortcutsDataKey);
        const ShortcutMap storedNow = *decodeShortcuts(std::string(stored->begin(), stored->end()));
        // The stored table matches the one in use, including whether the action is present.
        EXPECT_EQ(storedNow.size(), table.size());
        EXPECT_EQ(storedNow.contains(c.action), table.contains(c.action));
        // A case counts as refused when a value was given but a different combination is expected
        // afterwards.
        const bool refused = c.value && c.expected &&
                             (c.value->keyCode != c.expected->keyCode || c.value->modifiers != c.expected->modifiers);
        if (refused) {
            EXPECT_EQ(*stored, storedBefore);  // a refused value stores nothing
        }

        const auto events = localEnv.capturedAnalyticsEvents("shortcut_changed");
        if (c.event) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(std::get<std::string>(events[0].properties.at("action")), rawValue(c.action));
            EXPECT_EQ(std::get<bool>(events[0].properties.at("has_shortcut")), *c.event);
        } else {
            EXPECT_TRUE(events.empty());
        }
        // None of these calls logs anything.
        EXPECT_TRUE(settingsLog(localEnv).empty());
    }
}

TEST_F(AppSettingsTest, SetShortcutTakesTheCombinationFromEveryOtherAction) {
    const auto settings = makeSettings();
    // Put the same combination on two actions first (as a stored table may hold).
    ShortcutMap table = settings->shortcuts.get();
    // quickSlot3 is given quickSlot2's default, so two actions hold that combination.
    table.insert_or_assign(ShortcutAction::quickSlot3, KeyboardShortcut(19, kCommandShift));
    settings->shortcuts.set(table);

    // Setting quickSlot1 to that combination takes it from both holders, which end up unbound.
    settings->setShortcut(ShortcutAction::quickSlot1, KeyboardShortcut(19, kCommandShift));

    const ShortcutMap& now = settings->shortcuts.get();
    expectCombination(now, ShortcutAction::quickSlot1, 19, kCommandShift);
    EXPECT_FALSE(now.contains(ShortcutAction::quickSlot2));
    EXPECT_FALSE(now.contains(ShortcutAction::quickSlot3));
    // 15 less the two actions left unbound.
    EXPECT_EQ(now.size(), 13u);
    EXPECT_EQ(storedTable().size(), 13u);
    EXPECT_FALSE(storedTable().contains(ShortcutAction::quickSlot2));
    // Only the action that was set reports a change.
    EXPECT_EQ(sentEvents(), std::vector<std::string>{"shortcut_changed"});
}

TEST_F(AppSettingsTest, UnbindingsAndMovedCombinationsSurviveARestart) {
    auto settings = makeSettings();
    const struct {
        const char* step;
        ShortcutAction action;
        std::optional<KeyboardShortcut> shortcut;
    } steps[] = {
        {"unbind a navigation key", ShortcutAction::navigateUp, std::nullopt},
        {"unbind the palette", ShortcutAction::showPalette, std::nullopt},
        {"move slot 2's combination to slot 1", ShortcutAction::quickSlot1, KeyboardShortcut(19, kCommandShift)},
        {"move the palette's default to new prompt", ShortcutAction::newPrompt, KeyboardShortcut(47, kCommandShift)},
        {"bind the palette again", ShortcutAction::showPalette, KeyboardShortcut(0, kControlModifier)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        settings->setShortcut(step.action, step.shortcut);
        const ShortcutMap before = settings->shortcuts.get();
        // After each step a new instance reads the table back, and it must match what the old
        // instance had.
        settings = makeSettings();
        const ShortcutMap& after = settings->shortcuts.get();
        // The same size after reload means an action unbound here stays unbound, while absent
        // entries in the partial-table test were filled from the defaults.
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [action, shortcut] : before) {
            expectCombination(after, action, shortcut.keyCode(), shortcut.modifierFlags());
        }
    }
    const ShortcutMap& table = settings->shortcuts.get();
    EXPECT_FALSE(table.contains(ShortcutAction::navigateUp));
    // Moving slot 2's combination to slot 1 left slot 2 unbound.
    EXPECT_FALSE(table.contains(ShortcutAction::quickSlot2));
    expectCombination(table, ShortcutAction::quickSlot1, 19, kCommandShift);
    expectCombination(table, ShortcutAction::newPrompt, 47, kCommandShift);
    EXPECT_TRUE(settingsLog(env).empty());
}

TEST_F(AppSettingsTest, ClearingAnUnboundActionSendsNothing) {
    const auto settings = makeSettings();
    // The first clear removes quickSlot5's default and sends an event; the second finds nothing
    // bound and sends none.
    settings->setShortcut(ShortcutAction::quickSlot5, std::nullopt);
    settings->setShortcut(ShortcutAction::quickSlot5, std::nullopt);
    EXPECT_FALSE(settings->shortcuts.get().contains(ShortcutAction::quickSlot5));
    EXPECT_EQ(env.capturedAnalyticsEvents("shortcut_changed").size(), 1u);
}

TEST_F(AppSettingsTest, ResetShortcutRestoresTheDefaultWithoutTouchingOthers) {
    const auto settings = makeSettings();
    // quickSlot2 is moved off its default first.
    settings->setShortcut(ShortcutAction::quickSlot2, KeyboardShortcut(0, kControlModifier));
    settings->setShortcut(ShortcutAction::quickSlot1, KeyboardShortcut(19, kCommandShift));  // quickSlot2's default
    env.loop.advance(AnalyticsService::handOverDelay);
    // Events so far are delivered and dropped, so only the reset's events are checked.
    env.analyticsClient.captured.clear();

    // Resetting gives quickSlot2 its default back even though quickSlot1 now holds the same
    // combination, and leaves quickSlot1 alone.
    settings->resetShortcut(ShortcutAction::quickSlot2);

    expectCombination(settings->shortcuts.get(), ShortcutAction::quickSlot2, 19, kCommandShift);
    expectCombination(settings->shortcuts.get(), ShortcutAction::quickSlot1, 19, kCommandShift);
    expectCombination(storedTable(), ShortcutAction::quickSlot2, 19, kCommandShift);
    // A reset sends no shortcut_changed.
    EXPECT_TRUE(sentEvents().empty());
}

TEST_F(AppSettingsTest, EveryAssignmentOfTheTableIsStored) {
    const auto settings = makeSettings();
    int published = 0;
    // Observers of the table hear each assignment once, and by then the new table is already
    // stored.
    const Connection observer = settings->shortcuts.changed.connect([&](const ShortcutMap& table) {
        ++published;
        // Stored before observers hear of it.
        EXPECT_EQ(storedTable().size(), table.size());
    });
    ShortcutMap table = settings->shortcuts.get();
    table.erase(ShortcutAction::quickSlot9);
    // Any set of the whole table is stored, not only changes made through setShortcut.
    settings->shortcuts.set(table);
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(storedTable().contains(ShortcutAction::quickSlot9));
}

TEST_F(AppSettingsTest, SetShortcutFromAnotherThreadTakesEffectOnTheMainLoop) {
    const auto settings = makeSettings();
    std::thread worker(
        [&] { settings->setShortcut(ShortcutAction::showPalette, KeyboardShortcut(0, kOptionModifier)); });
    worker.join();
    // From another thread the call is only queued: the palette keeps its default until the loop
    // runs.
    expectCombination(settings->shortcuts.get(), ShortcutAction::showPalette, 47, kCommandShift);

    // Running the loop applies the queued call, stores it and sends one event.
    env.loop.runUntilIdle();
    expectCombination(settings->shortcuts.get(), ShortcutAction::showPalette, 0, kOptionModifier);
    expectCombination(storedTable(), ShortcutAction::showPalette, 0, kOptionModifier);
    EXPECT_EQ(env.capturedAnalyticsEvents("shortcut_changed").size(), 1u);
}

TEST_F(AppSettingsTest, QueuedCallIsDroppedWhenTheSettingsAreGone) {
    auto settings = makeSettings();
    std::thread worker([&] { settings->setShortcut(ShortcutAction::quickSlot1, std::nullopt); });
    worker.join();
    // Destroying the settings before the loop runs drops the queued call, so quickSlot1 keeps its
    // stored default.
    settings.reset();
    env.loop.runUntilIdle();
    expectCombination(storedTable(), ShortcutAction::quickSlot1, 18, kCommandShift);
}

TEST_F(AppSettingsTest, ChangeEventsOnlyOnRealChanges) {
    const auto settings = makeSettings();
    struct Case {
        const char* name;
        std::function<void()> sameWrite;
        std::function<void()> changingWrite;
        const char* event;
        AnalyticsProperties properties;
        const char* key;
    };
    // sameWrite sets the value already held, changingWrite a new one; key is the preference key
    // the write goes to.
    const Case cases[] = {
        {"theme",
         [&] { settings->themeMode.set("Auto"); },
         [&] { settings->themeMode.set("Dark"); },
         "theme_changed",
         {{"old_theme", std::string("Auto")}, {"new_theme", std::string("Dark")}},
         "themeMode"},
        {"animations",
         [&] { settings->enableAnimations.set(true); },
         [&] { settings->enableAnimations.set(false); },
         "animations_toggled",
         {{"enabled", false}},
         "enableAnimations"},
        {"menu bar icon",
         [&] { settings->showMenuBarIcon.set(true); },
         [&] { settings->showMenuBarIcon.set(false); },
         "menu_bar_icon_toggled",
         {{"enabled", false}},
         "showMenuBarIcon"},
        {"font size",
         [&] { settings->fontSizeString.set("Medium"); },
         [&] { settings->fontSizeString.set("Extra Large"); },
         "setting_changed",
         {{"setting", std::string("fontSize")},
          {"old_value", std::string("Medium")},
          {"new_value", std::string("Extra Large")}},
         "fontSize"},
        {"debug mode",
         [&] { settings->debugMode.set(false); },
         [&] { settings->debugMode.set(true); },
         "debug_mode_toggled",
         {{"enabled", true}},
         "debugMode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.analyticsClient.captured.clear();
        c.sameWrite();
        EXPECT_TRUE(env.preferences.contains(c.key));  // a write is stored even when equal
        // An equal value sends no event.
        EXPECT_TRUE(sentEvents().empty());
        c.changingWrite();
        const auto events = env.capturedAnalyticsEvents(c.event);
        ASSERT_EQ(events.size(), 1u);
        // Each expected property matches; the event may carry others too.
        for (const auto& [property, value] : c.properties) EXPECT_EQ(events[0].properties.at(property), value);
        // Repeating the changing write is now an equal write and sends nothing more.
        c.changingWrite();
        EXPECT_EQ(env.capturedAnalyticsEvents(c.event).size(), 1u);
    }

    // Settings without change handling store the value and send nothing.
    env.analyticsClient.captured.clear();
    // These settings are stored but have no change event.
    settings->defaultPosition.set("Top Center");
    settings->hideOnClickOutside.set(false);
    settings->showQuickSlotsInMenuBar.set(false);
    settings->menuBarQuickSlotCount.set(2);
    settings->menuBarIcon.set("doc.text");
    settings->showTechnicalInfo.set(true);
    settings->hasCompletedOnboarding.set(true);
    settings->onboardingVersion.set(2);
    settings->launchCount.set(1);
    settings->savedWindowPosition.set("{1, 2}");
    EXPECT_TRUE(sentEvents().empty());
    EXPECT_EQ(env.preferences.string("defaultPosition"), "Top Center");
    EXPECT_EQ(env.preferences.boolean("hideOnClickOutside"), false);
    EXPECT_EQ(env.preferences.integer("menuBarQuickSlotCount"), 2);
    EXPECT_EQ(env.preferences.string("menuBarIcon"), "doc.text");
    EXPECT_EQ(env.preferences.integer("onboardingVersion"), 2);
    EXPECT_EQ(env.preferences.string("savedWindowPosition"), "{1, 2}");
    // Setting the optional position to nothing removes its key instead of storing an empty value.
    settings->savedWindowPosition.set(std::nullopt);
    EXPECT_FALSE(env.preferences.contains("savedWindowPosition"));

    // A later instance reads what was written.
    const auto reread = makeSettings();
    // Read back through the fontSize key written above.
    EXPECT_EQ(reread->fontSizeString.get(), "Extra Large");
    EXPECT_TRUE(reread->debugMode.get());
    EXPECT_TRUE(reread->hasCompletedOnboarding.get());
}

TEST_F(AppSettingsTest, EveryThemeWriteAppliesTheTheme) {
    const auto settings = makeSettings();
    struct Case {
        const char* theme;
        Appearance::Style style;
    };
    // Light and Dark map to their styles; Auto and any unknown text such as Sepia map to the
    // system style.
    const Case cases[] = {{"Light", Appearance::Style::light},
                          {"Dark", Appearance::Style::dark},
                          {"Dark", Appearance::Style::dark},
                          {"Auto", Appearance::Style::system},
                          {"Sepia", Appearance::Style::system}};
    std::vector<Appearance::Style> expected;
    for (const Case& c : cases) {
        settings->themeMode.set(c.theme);
        expected.push_back(c.style);
    }
    // Every write applies the theme, including the second Dark that changed nothing.
    EXPECT_EQ(appearance.applied, expected);

    // applyTheme applies the current value again, here the unknown Sepia, so the system style.
    settings->applyTheme();
    EXPECT_EQ(appearance.applied.back(), Appearance::Style::system);
}

TEST_F(AppSettingsTest, ResetToDefaultsWithEverythingAtDefaultSendsOnlyShortcutsReset) {
    const auto settings = makeSettings();
    // With everything at its default, no setting changes, so the only event is shortcuts_reset,
    // and the theme is applied once.
    settings->resetToDefaults();
    EXPECT_EQ(sentEvents(), std::vector<std::string>{"shortcuts_reset"});
    EXPECT_EQ(appearance.applied, std::vector<Appearance::Style>{Appearance::Style::system});
    expectDefaultCombinations(settings->shortcuts.get());
}

TEST_F(AppSettingsTest, ResetToDefaultsRestoresSettingsAndTableInOrder) {
    // Stored before construction; the reset must remove it.
    env.preferences.set(AppSettings::paletteWindowPositionKey, std::string("{100, 200}"));
    const auto settings = makeSettings();
    settings->themeMode.set("Dark");
    settings->defaultPosition.set("Remember Last Position");
    settings->savedWindowPosition.set("{3, 4}");
    settings->hideOnClickOutside.set(false);
    settings->enableAnimations.set(false);
    settings->showMenuBarIcon.set(false);
    settings->showQuickSlotsInMenuBar.set(false);
    settings->menuBarQuickSlotCount.set(1);
    settings->fontSizeString.set("Small");
    settings->debugMode.set(true);
    settings->showTechnicalInfo.set(true);
    settings->menuBarIcon.set("command");
    settings->hasCompletedOnboarding.set(true);
    settings->onboardingVersion.set(2);
    settings->launchCount.set(9);
    settings->setShortcut(ShortcutAction::showPalette, KeyboardShortcut(0, kControlModifier));
    settings->setShortcut(ShortcutAction::quickSlot3, std::nullopt);
    env.loop.advance(AnalyticsService::handOverDelay);
    env.analyticsClient.captured.clear();
    // Events and theme applications from before the reset are cleared, so only the reset's remain.
    appearance.applied.clear();

    settings->resetToDefaults();

    // One event per changed setting that has change handling, in this order, with shortcuts_reset
    // last; the theme is applied once, with the system style.
    EXPECT_EQ(sentEvents(), (std::vector<std::string>{"theme_changed", "animations_toggled", "menu_bar_icon_toggled",
                                                      "setting_changed", "debug_mode_toggled", "shortcuts_reset"}));
    EXPECT_EQ(appearance.applied, std::vector<Appearance::Style>{Appearance::Style::system});
    EXPECT_EQ(settings->themeMode.get(), "Auto");
    EXPECT_EQ(settings->defaultPosition.get(), "Center of Screen");
    EXPECT_EQ(settings->savedWindowPosition.get(), std::nullopt);
    EXPECT_TRUE(settings->hideOnClickOutside.get());
    EXPECT_TRUE(settings->enableAnimations.get());
    EXPECT_TRUE(settings->showMenuBarIcon.get());
    EXPECT_TRUE(settings->showQuickSlotsInMenuBar.get());
    EXPECT_EQ(settings->menuBarQuickSlotCount.get(), 5);
    EXPECT_EQ(settings->fontSizeString.get(), "Medium");
    EXPECT_FALSE(settings->debugMode.get());
    EXPECT_FALSE(settings->showTechnicalInfo.get());
    expectDefaultCombinations(settings->shortcuts.get());
    expectDefaultCombinations(storedTable());
    // Both window positions are removed from preferences.
    EXPECT_FALSE(env.preferences.contains("savedWindowPosition"));
    EXPECT_FALSE(env.preferences.contains(AppSettings::paletteWindowPositionKey));
    // Kept.
    EXPECT_EQ(settings->menuBarIcon.get(), "command");
    EXPECT_TRUE(settings->hasCompletedOnboarding.get());
    EXPECT_EQ(settings->onboardingVersion.get(), 2);
    // The reset leaves the icon, the onboarding state and the launch count, in memory and in
    // preferences.
    EXPECT_EQ(settings->launchCount.get(), 9);
    EXPECT_EQ(env.preferences.integer("launchCount"), 9);
    EXPECT_TRUE(settingsLog(env).empty());
}

TEST_F(AppSettingsTest, SettingsAnotherProgramChangedReachTheirObserversWithoutBeingWrittenBack) {
    const auto settings = makeSettings();
    std::vector<std::string> themes;
    std::vector<std::string> fontSizes;
    std::vector<std::int64_t> slotCounts;
    std::vector<ShortcutMap> tables;
    const Connection observers[] = {
        settings->themeMode.changed.connect([&](const std::string& theme) { themes.push_back(theme); }),
        settings->fontSizeString.changed.connect([&](const std::string& size) { fontSizes.push_back(size); }),
        settings->menuBarQuickSlotCount.changed.connect([&](std::int64_t count) { slotCounts.push_back(count); }),
        settings->shortcuts.changed.connect([&](const ShortcutMap& table) { tables.push_back(table); })};
    ShortcutMap theirTable = KeyboardShortcut::defaultShortcuts();
    theirTable.insert_or_assign(ShortcutAction::quickSlot3, KeyboardShortcut(122, kOptionModifier));
    // Cleared so the check at the end sees only the writes the settings make in reaction.
    env.preferences.writes.clear();

    // All four keys change as another program would write them.
    env.preferences.changeElsewhere({{"themeMode", std::string("Dark")},
                                     {"fontSize", std::string("Large")},
                                     {"menuBarQuickSlotCount", std::int64_t{3}},
                                     {"keyboardShortcutsData", bytesOf(encodeShortcuts(theirTable))}});
    EXPECT_TRUE(themes.empty()) << "announced on the main loop";
    env.loop.runUntilIdle();

    EXPECT_EQ(themes, std::vector<std::string>{"Dark"});
    // The theme from elsewhere is applied as any theme write is.
    EXPECT_EQ(appearance.applied, std::vector<Appearance::Style>{Appearance::Style::dark});
    EXPECT_EQ(fontSizes, std::vector<std::string>{"Large"});
    EXPECT_EQ(settings->fontSize(), FontSize::large);
    EXPECT_EQ(slotCounts, std::vector<std::int64_t>{3});
    ASSERT_EQ(tables.size(), 1u);
    expectCombination(tables[0], ShortcutAction::quickSlot3, 122, kOptionModifier);
    expectCombination(settings->shortcuts.get(), ShortcutAction::quickSlot3, 122, kOptionModifier);
    // Nothing is written back, and no change events are sent for changes made elsewhere.
    EXPECT_EQ(env.preferences.writes, std::vector<std::string>{}) << "the values are stored already";
    EXPECT_TRUE(sentEvents().empty()) << "nothing was changed here";
}

TEST_F(AppSettingsTest, AnInvalidOrRemovedValueFromAnotherProgramReadsAsAtStartAndStaysTheirs) {
    env.preferences.set("themeMode", std::string("Dark"));
    env.preferences.set("enableAnimations", false);
    const auto settings = makeSettings();
    env.preferences.writes.clear();

    // A mistyped theme, a removed animations key and corrupt table bytes, all from elsewhere.
    env.preferences.changeElsewhere({{"themeMode", std::int64_t{2}},
                                     {"enableAnimations", std::nullopt},
                                     {"keyboardShortcutsData", bytesOf("not json")}});
    env.loop.runUntilIdle();

    // Each reads as it would at start: the default theme, animations on, the default table with
    // one decode error.
    EXPECT_EQ(settings->themeMode.get(), "Auto");
    EXPECT_EQ(appearance.applied, std::vector<Appearance::Style>{Appearance::Style::system});
    EXPECT_TRUE(settings->enableAnimations.get());
    expectDefaultCombinations(settings->shortcuts.get());
    const auto errors = settingsLog(env);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message.rfind("Failed to decode shortcuts: ", 0), 0u);
    // Unlike at start, where corrupt table bytes are replaced by stored defaults, nothing is
    // written back; the other program's values stay in preferences.
    EXPECT_EQ(env.preferences.writes, std::vector<std::string>{});
    EXPECT_EQ(env.preferences.integer("themeMode"), 2);
    EXPECT_EQ(env.preferences.data(AppSettings::keyboardShortcutsDataKey), bytesOf("not json"));
}

TEST_F(AppSettingsTest, ASettingChangedHereAfterAnotherProgramChangedItKeepsThisRunsValue) {
    const auto settings = makeSettings();
    env.preferences.changeElsewhere({{"themeMode", std::string("Dark")}, {"fontSize", std::string("Large")}});
    // The local write comes before the loop delivers the outside change.
    settings->themeMode.set("Light");
    env.loop.runUntilIdle();

    // The theme set here wins over the outside Dark, in memory, in preferences and in the
    // appearance, while the font size from elsewhere still arrives.
    EXPECT_EQ(settings->themeMode.get(), "Light");
    EXPECT_EQ(env.preferences.string("themeMode"), "Light");
    EXPECT_EQ(appearance.applied.back(), Appearance::Style::light);
    EXPECT_EQ(settings->fontSizeString.get(), "Large");
}

TEST(SettingsEnumsTest, RawValuesInOrderAndUnknownTexts) {
    std::vector<std::string> themes, positions, sizes, icons;
    // Each raw value maps back to its case, and the vectors below fix the enum orders.
    for (const ThemeMode mode : kAllThemeModes) {
        themes.emplace_back(rawValue(mode));
        EXPECT_EQ(themeModeFromRawValue(rawValue(mode)), mode);
    }
    for (const DefaultPosition position : kAllDefaultPositions) {
        positions.emplace_back(rawValue(position));
        EXPECT_EQ(defaultPositionFromRawValue(rawValue(position)), position);
    }
    for (const FontSize size : kAllFontSizes) {
        sizes.emplace_back(rawValue(size));
        EXPECT_EQ(fontSizeFromRawValue(rawValue(size)), size);
    }
    for (const MenuBarIcon icon : kAllMenuBarIcons) {
        icons.emplace_back(rawValue(icon));
        EXPECT_EQ(menuBarIconFromRawValue(rawValue(icon)), icon);
    }
    EXPECT_EQ(themes, (std::vector<std::string>{"Light", "Dark", "Auto"}));
    EXPECT_EQ(positions, (std::vector<std::string>{"Center of Screen", "Top Center", "Remember Last Position"}));
    EXPECT_EQ(sizes, (std::vector<std::string>{"Small", "Medium", "Large", "Extra Large"}));
    EXPECT_EQ(icons, (std::vector<std::string>{"text.quote", "command", "doc.text", "text.bubble",
                                               "rectangle.and.text.magnifyingglass"}));
    // Lookups are exact: unknown texts and other capitalisations give no value.
    EXPECT_FALSE(themeModeFromRawValue("Sepia"));
    EXPECT_FALSE(themeModeFromRawValue("auto"));
    EXPECT_FALSE(defaultPositionFromRawValue("Center"));
    EXPECT_FALSE(fontSizeFromRawValue("Huge"));
    EXPECT_FALSE(menuBarIconFromRawValue("textBubble"));
}

TEST(SettingsEnumsTest, FontSizeScaleFactors) {
    struct Case {
        FontSize size;
        double window;
        double text;
    };
    const Case cases[] = {{FontSize::small, 0.95, 0.85},
                          {FontSize::medium, 1.0, 1.0},
                          {FontSize::large, 1.1, 1.15},
                          {FontSize::extraLarge, 1.25, 1.3}};
    for (const Case& c : cases) {
        EXPECT_EQ(windowScaleFactor(c.size), c.window);
        EXPECT_EQ(textScaleFactor(c.size), c.text);
    }
    // Plain double products with no rounding: 13 × 1.15 compares equal to 14.95, while 14 × 1.15
    // gives 16.099999999999998.
    EXPECT_EQ(13 * textScaleFactor(FontSize::large), 14.95);
    EXPECT_EQ(14 * textScaleFactor(FontSize::large), 16.099999999999998);
}

TEST_F(AppSettingsTest, UnknownFontSizeTextCountsAsMedium) {
    const auto settings = makeSettings();
    settings->fontSizeString.set("Huge");
    // fontSize() reads the unknown text as Medium; a known text converts as usual.
    EXPECT_EQ(settings->fontSize(), FontSize::medium);
    settings->fontSizeString.set("Small");
    EXPECT_EQ(settings->fontSize(), FontSize::small);
}

}  // namespace
}  // namespace quorvel
