// The settings window of the real program, worked from the keyboard with xdotool: a
// palette shortcut recorded in the General tab and a prompt chosen for a quick slot in
// the Quick Slots tab both work at once in another application; the Organization tab
// adds a category and edits a prompt.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "E2eHarness.h"

namespace quorvel::e2e {
namespace {

// In the order the quick-slot menu lists them (by title); no slot is taken.
constexpr const char* kLibrary = R"([
  {"id": "1C3B6F2A-4D5E-4F60-8A71-92B3C4D5E6F7", "title": "Alpha notes", "content": "alpha pasted",
   "tags": [], "defaultEnhancement": {"placement": "Cursor", "newlineAfter": false, "blankLineAfter": false,
   "newlineBefore": false, "blankLineBefore": false, "wrapPrefix": "", "wrapSuffix": "", "codeFenceLanguage": "",
   "transforms": [], "headerLevel": 1, "timestampFormat": ""}, "variables": [], "isFavorite": false,
   "isArchived": false, "createdDate": 787000000.0, "lastUsedDate": 787000000.0, "usageCount": 0,
   "perAppEnhancements": {}, "displayOrder": 0},
  {"id": "2D4C7A3B-5E6F-4A71-9B82-A3C4D5E6F708", "title": "Bravo reply", "content": "bravo pasted",
   "tags": [], "defaultEnhancement": {"placement": "Cursor", "newlineAfter": false, "blankLineAfter": false,
   "newlineBefore": false, "blankLineBefore": false, "wrapPrefix": "", "wrapSuffix": "", "codeFenceLanguage": "",
   "transforms": [], "headerLevel": 1, "timestampFormat": ""}, "variables": [], "isFavorite": false,
   "isArchived": false, "createdDate": 787000000.0, "lastUsedDate": 787000000.0, "usageCount": 0,
   "perAppEnhancements": {}, "displayOrder": 1}
])";

constexpr const char* kDefaultPaletteChord = "ctrl+shift+period";
// Until a key monitor for a chord is installed a press goes unnoticed, so presses are
// repeated a few times, each given this long to show its effect.
constexpr auto kHandledWithin = 3s;
constexpr int kPressAttempts = 5;
constexpr auto kPasteWithin = 10s;

bool paletteIsActive() { return windowName(activeWindow()) == kPaletteTitle; }

// Presses keys one after the other, into the window that has the keyboard.
void press(const QStringList& keys) { xdotool(QStringList{"key", "--delay", "40"} + keys); }

// Repeats `chord` until `handled` holds; false when it never did.
bool pressUntil(const QString& chord, const std::function<bool()>& handled) {
    for (int attempt = 0; attempt < kPressAttempts; ++attempt) {
        press({chord});
        if (waitUntil(handled, kHandledWithin)) return true;
    }
    return false;
}

class SettingsWindowTest : public QuorvelWithEditorTest {
protected:
    SettingsWindowTest() : QuorvelWithEditorTest(kLibrary) {}

    void SetUp() override {
        QuorvelWithEditorTest::SetUp();
        ASSERT_TRUE(quorvel.waitUntilRunning());
    }

    // Opens the settings window of the running program as a second launch does: it
    // comes up in front with the keyboard.
    void openSettings() {
        QuorvelProcess second;
        second.shareConfigurationWith(quorvel);
        ASSERT_TRUE(second.start());
        ASSERT_EQ(second.waitForExit(), 0);
        ASSERT_TRUE(waitUntil([] { return settingsWindow() != 0 && activeWindow() == settingsWindow(); }, 10s));
    }

    // A file of the program's configuration folder as it is now; empty while there is none.
    QByteArray storedFile(const QString& name) const {
        QFile file(quorvel.configurationFolder() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The shortcut table as the preferences file holds it.
    QByteArray storedShortcuts() const {
        const QJsonObject preferences = QJsonDocument::fromJson(storedFile("preferences.json")).object();
        return preferences["keyboardShortcutsData"].toObject()["data"].toString().toUtf8();
    }

    bool editorIsActive() const { return activeWindow() == editor.windowId(); }

    // Hides the palette again and waits until the editor is back in front.
    void closePalette() {
        press({"Escape"});
        ASSERT_TRUE(waitUntil([&] { return editorIsActive(); }, kHandledWithin));
    }
};

TEST_F(SettingsWindowTest, APaletteShortcutRecordedInTheGeneralTabReplacesTheOldOneInOtherApplications) {
    ASSERT_TRUE(pressUntil(kDefaultPaletteChord, paletteIsActive)) << "the default shortcut never opened the palette";
    closePalette();

    openSettings();
    const QByteArray before = storedShortcuts();
    // From the General tab's button, the shortcut field is the first control. Space starts
    // the recording.
    clickSettingsTab(0);
    press({"Tab", "space"});
    // A chord typed before the recording took the keyboard goes to the settings window, and
    // nothing comes of it: typed again.
    ASSERT_TRUE(pressUntil("ctrl+alt+p", [&] { return storedShortcuts() != before; }))
        << "the recorded shortcut was never stored";
    EXPECT_TRUE(keyboardIsFree());

    // Other applications get their keys again.
    ASSERT_TRUE(editor.focus());
    xdotool({"type", "--delay", "20", "abc"});
    EXPECT_TRUE(waitUntil([&] { return editor.text() == "abc"; }, kPasteWithin)) << editor.text().toStdString();

    ASSERT_TRUE(pressUntil("ctrl+alt+p", paletteIsActive)) << "the new shortcut never opened the palette";
    closePalette();
    // The old chord first, then the new one once: had the old one opened the palette, the
    // new one would hide it, and the search would be typed into the editor instead.
    press({kDefaultPaletteChord, "ctrl+alt+p"});
    ASSERT_TRUE(waitUntil(paletteIsActive, kHandledWithin));
    xdotool({"type", "--delay", "20", "bravo"});
    press({"Return"});
    EXPECT_TRUE(waitUntil([&] { return editor.text() == "abcbravo pasted"; }, kPasteWithin))
        << editor.text().toStdString();
}

TEST_F(SettingsWindowTest, APromptChosenForSlotThreeInTheQuickSlotsTabPastesWithItsChord) {
    openSettings();
    clickSettingsTab(2);
    // Past the two rows above it (a prompt menu and a shortcut each), Space opens the third
    // slot's prompt menu, where Bravo reply is the second entry.
    press({"Tab", "Tab", "Tab", "Tab", "Tab", "space"});
    press({"Down", "Down", "Return"});
    ASSERT_TRUE(waitUntil([] { return activeWindow() == settingsWindow(); }, kHandledWithin));

    ASSERT_TRUE(editor.focus());
    EXPECT_TRUE(pressUntil("ctrl+shift+3", [&] { return !editor.text().isEmpty(); }))
        << "the slot's chord never pasted";
    EXPECT_TRUE(waitUntil([&] { return editor.text() == "bravo pasted"; }, kPasteWithin))
        << editor.text().toStdString();
}

// Return presses the focused tool button as Space does: the plus below the sidebar opens
// "Add Category".
TEST_F(SettingsWindowTest, ReturnOnTheSidebarsFocusedPlusAddsACategory) {
    openSettings();
    // As below: the Organization tab's button, its four sidebar entries, then the plus.
    press({"Right", "Tab", "Tab", "Tab", "Tab", "Tab", "Return"});
    ASSERT_TRUE(waitUntil([] { return windowName(activeWindow()) == "Add Category"; }, kHandledWithin))
        << windowName(activeWindow()).toStdString();
    xdotool({"type", "--delay", "20", "Travel"});
    press({"ctrl+Return"});
    EXPECT_TRUE(waitUntil([&] { return storedFile("preferences.json").contains("Travel"); }, kHandledWithin));
}

// New Prompt (Ctrl+N) in a palette opened over the settings window, with the editor open
// already: the editor comes to the front with the keyboard, as it does from another application.
TEST_F(SettingsWindowTest, NewPromptInAPaletteOverTheSettingsWindowGivesTheOpenEditorTheKeyboard) {
    const auto editorIsActive = [] { return windowName(activeWindow()) == "Edit Prompt"; };
    openSettings();
    ASSERT_TRUE(pressUntil(kDefaultPaletteChord, paletteIsActive)) << "the shortcut never opened the palette";
    press({"ctrl+n"});
    ASSERT_TRUE(waitUntil(editorIsActive, kHandledWithin)) << windowName(activeWindow()).toStdString();

    openSettings();
    ASSERT_TRUE(pressUntil(kDefaultPaletteChord, paletteIsActive)) << "the shortcut never opened the palette";
    press({"ctrl+n"});
    ASSERT_TRUE(waitUntil(editorIsActive, kHandledWithin)) << windowName(activeWindow()).toStdString();
    // The new prompt's title is selected: typing replaces it.
    xdotool({"type", "--delay", "20", "Typed in the editor"});
    press({"ctrl+Return"});
    EXPECT_TRUE(waitUntil([&] { return storedFile("prompts.json").contains("\"Typed in the editor\""); }, kPasteWithin))
        << windowName(activeWindow()).toStdString();
}

// The Organization tab from the keyboard alone: a category added, then a prompt ticked in
// the table and opened in the editor with Return, renamed there and saved.
TEST_F(SettingsWindowTest, TheOrganizationTabAddsACategoryAndEditsAPromptWithTheKeyboardAlone) {
    const auto activeWindowIs = [](const QString& title) {
        return [title] { return windowName(activeWindow()) == title; };
    };
    openSettings();
    // The General tab's button has the focus; the arrow key goes on to the Organization tab.
    // Past its button, the sidebar's entries All Prompts, Uncategorized, Personal and Work,
    // then the bottom bar's plus.
    press({"Right", "Tab", "Tab", "Tab", "Tab", "Tab", "space"});
    ASSERT_TRUE(waitUntil(activeWindowIs("Add Category"), kHandledWithin)) << windowName(activeWindow()).toStdString();
    xdotool({"type", "--delay", "20", "Travel"});
    press({"ctrl+Return"});
    ASSERT_TRUE(waitUntil([] { return activeWindow() == settingsWindow(); }, kHandledWithin));
    EXPECT_TRUE(waitUntil([&] { return storedFile("preferences.json").contains("Travel"); }, kHandledWithin));

    // From the plus, the chosen sort-mode segment, New Prompt, Show Archived and Sort by lead
    // to the table, whose first row is current: the next row is ticked and edited.
    press({"Tab", "Tab", "Tab", "Tab", "Tab", "Down", "space", "Return"});
    ASSERT_TRUE(waitUntil(activeWindowIs("Edit Prompt"), kHandledWithin)) << windowName(activeWindow()).toStdString();
    press({"ctrl+a"});
    xdotool({"type", "--delay", "20", "Bravo edited"});
    press({"ctrl+Return"});
    EXPECT_TRUE(waitUntil([&] { return storedFile("prompts.json").contains("\"Bravo edited\""); }, kPasteWithin));
    EXPECT_FALSE(storedFile("prompts.json").contains("\"Bravo reply\""));
}

}  // namespace
}  // namespace quorvel::e2e
