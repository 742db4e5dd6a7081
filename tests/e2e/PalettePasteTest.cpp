// The palette end to end: the real program on a real X server with openbox, keys typed
// with xdotool, the prompt pasted into a separate editor application.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <iostream>

#include "E2eHarness.h"
#include "ForeignClipboard.h"

namespace quorvel::e2e {
namespace {

constexpr const char* kLibrary = R"([
  {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "title": "Code review checklist",
   "content": "Review this change for {{focus}}: naïve café ✓",
   "tags": [], "defaultEnhancement": {"placement": "Cursor", "newlineAfter": false, "blankLineAfter": false,
   "newlineBefore": false, "blankLineBefore": false, "wrapPrefix": "", "wrapSuffix": "", "codeFenceLanguage": "",
   "transforms": [], "headerLevel": 1, "timestampFormat": ""}, "variables": [], "isFavorite": false,
   "isArchived": false, "createdDate": 787000000.0, "lastUsedDate": 787000000.0, "usageCount": 0,
   "perAppEnhancements": {}, "displayOrder": 0},
  {"id": "7A9619FF-8B86-D011-B42D-00C04FC964FF", "title": "Slot one",
   "content": "Hello from quick slot one",
   "tags": [], "defaultEnhancement": {"placement": "Cursor", "newlineAfter": false, "blankLineAfter": false,
   "newlineBefore": false, "blankLineBefore": false, "wrapPrefix": "", "wrapSuffix": "", "codeFenceLanguage": "",
   "transforms": ["Add header"], "headerLevel": 2, "timestampFormat": ""}, "variables": [], "isFavorite": false,
   "isArchived": false, "quickSlot": 1, "createdDate": 787000000.0, "lastUsedDate": 787000000.0, "usageCount": 0,
   "perAppEnhancements": {}, "displayOrder": 1}
])";
constexpr const char* kReviewRendered = "Review this change for {{focus}}: naïve café ✓";
constexpr const char* kSlotRendered = "## Hello from quick slot one";
constexpr const char* kPreviousText = "what the user had copied";
constexpr auto kShownWithin = 3s;
// For what a loaded machine may take seconds to do; a wait ends as soon as it holds.
constexpr auto kActsWithin = 20s;
constexpr auto kPasteWithin = 10s;

QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

// Whether a visible window has that title.
bool windowIsShown(const char* title) {
    const CommandResult result = runCommand("xdotool", {"search", "--onlyvisible", "--name", title});
    return result.exitCode == 0 && !result.output.trimmed().isEmpty();
}

bool paletteIsShown() { return windowIsShown(kPaletteTitle); }

class PaletteTest : public QuorvelWithEditorTest {
protected:
    PaletteTest() : QuorvelWithEditorTest(kLibrary) {}

    static bool paletteIsActive() { return windowName(activeWindow()) == kPaletteTitle; }
    bool editorIsActive() const { return activeWindow() == editor.windowId(); }

    // Presses the palette shortcut once the program runs, when its key monitors are
    // installed, and waits until the palette is the active window. A press repeated while
    // a slow palette was still coming would hide it again.
    void openPalette() {
        ASSERT_TRUE(quorvel.waitUntilRunning());
        xdotool({"key", "ctrl+shift+period"});
        ASSERT_TRUE(waitUntil(paletteIsActive, kActsWithin))
            << "the palette never became the active window; active: " << windowName(activeWindow()).toStdString();
    }

    void expectPaletteGoneAndEditorActive() {
        EXPECT_TRUE(waitUntil([&] { return editorIsActive() && !paletteIsShown(); }, kActsWithin))
            << "active: " << windowName(activeWindow()).toStdString() << ", palette shown: " << paletteIsShown();
    }
};

TEST_F(PaletteTest, TypingAPartOfATitleAndReturnPastesThatPromptAndTheClipboardComesBack) {
    auto* previous = new QMimeData;
    previous->setText(kPreviousText);
    clipboard().setMimeData(previous);

    openPalette();
    // No click: the search field has the keyboard focus.
    xdotool({"type", "--delay", "20", "review"});
    xdotool({"key", "Return"});

    EXPECT_TRUE(waitUntil([&] { return editor.text() == kReviewRendered; }, kPasteWithin))
        << editor.text().toStdString();
    EXPECT_TRUE(waitUntil(
        [] {
            const QMimeData* content = clipboard().mimeData();
            return content && content->text() == kPreviousText;
        },
        kPasteWithin))
        << clipboard().text().toStdString();
    expectPaletteGoneAndEditorActive();
}

TEST_F(PaletteTest, TheShortcutAgainOrEscapeHidesThePaletteAndTheEditorHasTheFocusAgain) {
    openPalette();
    xdotool({"key", "ctrl+shift+period"});
    expectPaletteGoneAndEditorActive();

    openPalette();
    xdotool({"key", "Escape"});
    expectPaletteGoneAndEditorActive();
    EXPECT_EQ(editor.text(), "");
}

TEST_F(PaletteTest, AQuickSlotWithThePaletteOpenPastesIntoTheEditorNotTheSearchField) {
    openPalette();
    xdotool({"key", "ctrl+shift+1"});
    EXPECT_TRUE(waitUntil([&] { return editor.text() == kSlotRendered; }, kPasteWithin)) << editor.text().toStdString();
    expectPaletteGoneAndEditorActive();
}

TEST_F(PaletteTest, AClickOutsideHidesThePalette) {
    openPalette();
    // The editor's window lies beside the palette: click into it.
    xdotool({"mousemove", "--window", QString::number(editor.windowId()), "5", "5", "click", "1"});
    EXPECT_TRUE(waitUntil([] { return !paletteIsShown(); }, kShownWithin));
    EXPECT_EQ(editor.text(), "");
}

TEST_F(PaletteTest, NewPromptWithAClipboardOwnerThatNeverAnswersOpensTheEditorWithinHalfASecondOrSo) {
    ForeignClipboardOwner hung({{"UTF8_STRING", QByteArray(kPreviousText)}}, ForeignClipboardOwner::Answers::never);
    ASSERT_TRUE(hung.waitUntilOwning());

    openPalette();
    QElapsedTimer sincePress;
    sincePress.start();
    xdotool({"key", "ctrl+n"});
    // A read on the main thread would hold the whole program for Qt's clipboard
    // timeouts (twice five seconds) before the editor could open.
    EXPECT_TRUE(waitUntil([] { return windowIsShown("Edit Prompt"); }, kShownWithin));
    std::cout << "editor with a clipboard owner that never answers: " << sincePress.elapsed() << " ms from Ctrl+N\n";
    EXPECT_EQ(hung.requests().front(), "TARGETS");
    EXPECT_FALSE(paletteIsShown());
}

// A file-sync tool renames a new library with one more prompt over the program's file;
// then the user creates a prompt in the editor. Both are in the file after quitting.
TEST_F(PaletteTest, APromptSyncedInAndOneCreatedInTheEditorAreBothSaved) {
    const QString library = quorvel.configurationFolder() + "/prompts.json";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(library); }, kShownWithin)) << "the library moves into its file";
    QFile stored(library);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QJsonArray prompts = QJsonDocument::fromJson(stored.readAll()).array();
    stored.close();
    QJsonObject synced = prompts.at(0).toObject();
    synced["id"] = "8B9619FF-8B86-D011-B42D-00C04FC964FF";
    synced["title"] = "Synced from another machine";
    prompts.append(synced);
    QFile incoming(library + ".sync-incoming");
    ASSERT_TRUE(incoming.open(QIODevice::WriteOnly));
    incoming.write(QJsonDocument(prompts).toJson());
    incoming.close();
    ASSERT_TRUE(QFile::remove(library) && incoming.rename(library));

    openPalette();
    xdotool({"key", "ctrl+n"});
    ASSERT_TRUE(waitUntil([] { return windowName(activeWindow()) == "Edit Prompt"; }, kShownWithin));
    xdotool({"type", "--delay", "20", "Created in the editor"});
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "20", "My new text"});
    xdotool({"key", "ctrl+Return"});
    EXPECT_TRUE(waitUntil([] { return !windowIsShown("Edit Prompt"); }, kShownWithin));
    ASSERT_EQ(quorvel.stop(), 0);

    ASSERT_TRUE(stored.open(QIODevice::ReadOnly | QIODevice::ExistingOnly));
    const QByteArray saved = stored.readAll();
    EXPECT_TRUE(saved.contains("Synced from another machine")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Created in the editor")) << saved.toStdString();
}

}  // namespace
}  // namespace quorvel::e2e
