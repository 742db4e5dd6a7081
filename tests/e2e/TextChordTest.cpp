// Shortcuts that an editor would read as typed text (Super and Shift only), end to end:
// the real program on a real X server with openbox, the target editor in front.
#include <gtest/gtest.h>

#include <thread>

#include "E2eHarness.h"
#include "X11Display.h"
#include "foundation/ShortcutLabel.h"

#include <X11/XKBlib.h>

namespace quorvel::e2e {
namespace {

constexpr const char* kSlotContent = "pasted by slot one";
constexpr const char* kTyped = "abc";
// Until the program has installed its key monitors a chord goes unnoticed, so the
// first chord is repeated a few times, each given this long to show its effect.
constexpr auto kHandledWithin = 3s;
constexpr int kPressAttempts = 8;
constexpr auto kPasteWithin = 10s;

// The onboarding's "Shift+Super+P" preset for the palette, Super+1 for quick slot 1.
const KeyboardShortcut kPaletteChord(35, kControlModifier | kShiftModifier);
const KeyboardShortcut kSlotOneChord(18, kControlModifier);

bool paletteIsActive() { return windowName(activeWindow()) == kPaletteTitle; }

// How long the server waits before it repeats a key held down, and a few repeats more.
std::chrono::milliseconds heldPastAutoRepeat() {
    const X11Display display;
    unsigned int delay = 0, interval = 0;
    XkbGetAutoRepeatRate(display.get(), XkbUseCoreKbd, &delay, &interval);
    return std::chrono::milliseconds(delay + 5 * interval);
}

class TextChordTest : public QuorvelWithEditorTest {
protected:
    TextChordTest() : QuorvelWithEditorTest(library()) {}

    static std::string library() {
        return quickSlotOneLibrary("6F9619FF-8B86-D011-B42D-00C04FC964FF", "Slot one", kSlotContent);
    }

    // As the base does, with the shortcuts seeded too; then the editor holds "abc".
    void SetUp() override {
        ShortcutMap shortcuts = KeyboardShortcut::defaultShortcuts();
        shortcuts.insert_or_assign(ShortcutAction::showPalette, kPaletteChord);
        shortcuts.insert_or_assign(ShortcutAction::quickSlot1, kSlotOneChord);
        quorvel.seedPreferences(library());
        quorvel.seedShortcuts(shortcuts);
        ASSERT_TRUE(quorvel.start());
        ASSERT_TRUE(editor.start());
        ASSERT_TRUE(editor.focus());
        ASSERT_NO_FATAL_FAILURE(waitUntilChordsAreHeard());
    }

    // Once the palette opened the program hears every chord; what the presses before
    // that typed is cleared.
    void waitUntilChordsAreHeard() {
        bool opened = false;
        for (int attempt = 0; attempt < kPressAttempts && !opened; ++attempt) {
            xdotool({"key", "shift+super+p"});
            opened = waitUntil(paletteIsActive, kHandledWithin);
        }
        ASSERT_TRUE(opened) << "the palette chord never opened the palette";
        ASSERT_NO_FATAL_FAILURE(closePalette());
        xdotool({"key", "ctrl+a", "BackSpace", "a", "b", "c"});
        ASSERT_TRUE(waitUntil([&] { return editor.text() == kTyped; }, kHandledWithin)) << editor.text().toStdString();
    }

    void closePalette() {
        xdotool({"key", "Escape"});
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == editor.windowId(); }, kHandledWithin));
    }

    bool editorTextBecomes(const QByteArray& text) {
        return waitUntil([&] { return editor.text() == text; }, kPasteWithin);
    }
};

TEST_F(TextChordTest, NeitherThePaletteChordNorAQuickSlotChordTypesIntoTheEditorInFront) {
    ASSERT_EQ(shortcutLabel(kPaletteChord), "Shift+Super+P");

    xdotool({"key", "shift+super+p"});
    EXPECT_TRUE(waitUntil(paletteIsActive, kHandledWithin)) << "the palette did not open";
    ASSERT_NO_FATAL_FAILURE(closePalette());
    EXPECT_EQ(editor.text(), QByteArray(kTyped));

    xdotool({"key", "super+1"});
    EXPECT_TRUE(waitUntil([&] { return editor.text().endsWith(kSlotContent); }, kPasteWithin))
        << editor.text().toStdString();
    EXPECT_EQ(editor.text(), QByteArray(kTyped) + kSlotContent);
}

// The paste's Ctrl+V comes while the user still holds the chord, which a grab of the
// chord would take for itself; the key pressed again (as auto-repeat does) types nothing.
TEST_F(TextChordTest, AQuickSlotChordStillHeldLetsThePasteInAndTypesNothing) {
    xdotool({"keydown", "super+1"});
    EXPECT_TRUE(editorTextBecomes(QByteArray(kTyped) + kSlotContent)) << editor.text().toStdString();
    xdotool({"keydown", "1"});
    xdotool({"keyup", "1", "super"});

    // Keys arrive in order: once "x" is there, a "1" would be too.
    xdotool({"key", "x"});
    EXPECT_TRUE(editorTextBecomes(QByteArray(kTyped) + kSlotContent + "x")) << editor.text().toStdString();
}

// The server's own auto-repeat sends no raw event, yet each repeated press takes the
// chord's grab again; a grab kept would take the keyboard from the palette.
TEST_F(TextChordTest, APaletteChordHeldWhileTheKeyRepeatsLeavesThePaletteInFront) {
    xdotool({"keydown", "shift+super+p"});
    EXPECT_TRUE(waitUntil(paletteIsActive, kHandledWithin)) << "the palette did not open";
    std::this_thread::sleep_for(heldPastAutoRepeat());
    const bool stillInFront = paletteIsActive();
    const bool keyboardFree = waitUntil(keyboardIsFree, kHandledWithin);
    xdotool({"keyup", "p", "shift", "super"});

    EXPECT_TRUE(stillInFront) << "the repeating chord closed the palette";
    EXPECT_TRUE(keyboardFree) << "the repeating chord kept the keyboard grabbed";
    ASSERT_NO_FATAL_FAILURE(closePalette());
    EXPECT_EQ(editor.text(), QByteArray(kTyped));
}

}  // namespace
}  // namespace quorvel::e2e
