// Shortcuts without Ctrl, which an editor would read as typed text, end to end: the real
// program on a real X server with openbox, the target editor in front.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "E2eHarness.h"
#include "X11Display.h"
#include "foundation/ShortcutLabel.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace quorvel::e2e {
namespace {

constexpr const char* kSlotContent = "pasted by slot one";
constexpr const char* kTyped = "abc";
// Until the program has installed its key monitors a chord goes unnoticed, so the
// first chord is repeated a few times, each given this long to show its effect.
constexpr auto kHandledWithin = 3s;
constexpr int kPressAttempts = 8;
constexpr auto kPasteWithin = 10s;

// The chords of the palette and of quick slot 1, with the keys xdotool presses for them.
struct Chords {
    KeyboardShortcut palette;
    const char* paletteKeys;
    KeyboardShortcut slotOne;
    const char* slotOneKeys;
};
// The onboarding's "Shift+Super+P" preset for the palette, Super+1 for quick slot 1.
const Chords kSuperChords{KeyboardShortcut(35, kControlModifier | kShiftModifier), "shift+super+p",
                          KeyboardShortcut(18, kControlModifier), "super+1"};
const Chords kAltChords{KeyboardShortcut(35, kOptionModifier), "alt+p", KeyboardShortcut(20, kOptionModifier), "alt+3"};

// X11 keycodes of physical keys.
constexpr unsigned int kX11Key1 = 10, kX11LeftSuper = 133, kX11RightAlt = 108;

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
    explicit TextChordTest(Chords chords = kSuperChords) : QuorvelWithEditorTest(library()), chords_(chords) {}

    static std::string library() {
        return quickSlotOneLibrary("6F9619FF-8B86-D011-B42D-00C04FC964FF", "Slot one", kSlotContent);
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startWithTheChords());
        ASSERT_NO_FATAL_FAILURE(waitUntilChordsAreHeard());
    }

    // As the base does, with the shortcuts seeded too.
    void startWithTheChords() {
        ShortcutMap shortcuts = KeyboardShortcut::defaultShortcuts();
        shortcuts.insert_or_assign(ShortcutAction::showPalette, chords_.palette);
        shortcuts.insert_or_assign(ShortcutAction::quickSlot1, chords_.slotOne);
        quorvel.seedPreferences(library());
        quorvel.seedShortcuts(shortcuts);
        ASSERT_TRUE(quorvel.start());
        ASSERT_TRUE(editor.start());
        ASSERT_TRUE(editor.focus());
    }

    // Once the palette opened the program hears every chord; then the editor holds "abc".
    void waitUntilChordsAreHeard() {
        bool opened = false;
        for (int attempt = 0; attempt < kPressAttempts && !opened; ++attempt) {
            xdotool({"key", chords_.paletteKeys});
            opened = waitUntil(paletteIsActive, kHandledWithin);
        }
        ASSERT_TRUE(opened) << "the palette chord never opened the palette";
        ASSERT_NO_FATAL_FAILURE(closePalette());
        ASSERT_NO_FATAL_FAILURE(typeInTheEditorAlone());
    }

    // Clears what the presses before typed; then the editor holds "abc".
    void typeInTheEditorAlone() {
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

    void expectNeitherChordTypesIntoTheEditor() {
        xdotool({"key", chords_.paletteKeys});
        EXPECT_TRUE(waitUntil(paletteIsActive, kHandledWithin)) << "the palette did not open";
        ASSERT_NO_FATAL_FAILURE(closePalette());
        EXPECT_EQ(editor.text(), QByteArray(kTyped));

        xdotool({"key", chords_.slotOneKeys});
        EXPECT_TRUE(waitUntil([&] { return editor.text().endsWith(kSlotContent); }, kPasteWithin))
            << editor.text().toStdString();
        EXPECT_EQ(editor.text(), QByteArray(kTyped) + kSlotContent);
    }

private:
    Chords chords_;
};

TEST_F(TextChordTest, NeitherThePaletteChordNorAQuickSlotChordTypesIntoTheEditorInFront) {
    ASSERT_EQ(shortcutLabel(kSuperChords.palette), "Shift+Super+P");
    expectNeitherChordTypesIntoTheEditor();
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

// A Qt editor types the character of an Alt chord, as it does that of a Super chord.
class AltChordTest : public TextChordTest {
protected:
    AltChordTest() : TextChordTest(kAltChords) {}
};

TEST_F(AltChordTest, NeitherAnAltPaletteChordNorAnAltQuickSlotChordTypesIntoTheEditorInFront) {
    ASSERT_EQ(shortcutLabel(kAltChords.slotOne), "Alt+3");
    expectNeitherChordTypesIntoTheEditor();
}

// On a German layout the right Alt key is AltGr, and AltGr+1 types "¹".
class GermanLayoutChordTest : public TextChordTest {
protected:
    void SetUp() override {
        layout_.emplace("de");
        TextChordTest::SetUp();
    }

private:
    std::optional<KeyboardLayout> layout_;
};

TEST_F(GermanLayoutChordTest, AQuickSlotChordPressedWithAltGrPastesAndTypesNothing) {
    pressKeycodes({kX11LeftSuper, kX11RightAlt, kX11Key1});

    EXPECT_TRUE(editorTextBecomes(QByteArray(kTyped) + kSlotContent)) << editor.text().toStdString();
    // Keys arrive in order: once "x" is there, a "¹" would be too.
    xdotool({"key", "x"});
    EXPECT_TRUE(editorTextBecomes(QByteArray(kTyped) + kSlotContent + "x")) << editor.text().toStdString();
}

// The paste comes while Super and AltGr are still held: AltGr with Ctrl+V would type
// another character ("„" on this layout) instead of pasting.
TEST_F(GermanLayoutChordTest, AQuickSlotChordWithAltGrStillHeldPastesThePrompt) {
    const std::vector<unsigned int> chord{kX11LeftSuper, kX11RightAlt, kX11Key1};
    holdKeycodes(chord);
    EXPECT_TRUE(editorTextBecomes(QByteArray(kTyped) + kSlotContent)) << editor.text().toStdString();
    letGoOfKeycodes(chord);

    xdotool({"key", "x"});
    EXPECT_TRUE(editorTextBecomes(QByteArray(kTyped) + kSlotContent + "x")) << editor.text().toStdString();
}

// Whether a client of its own is refused Super+1: another one holds it.
bool superOneIsHeld() {
    const X11Display probe;
    Display* x = probe.get();
    const bool granted = probe.checked(
        [&] { XGrabKey(x, kX11Key1, Mod4Mask, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync); });
    if (granted) XUngrabKey(x, kX11Key1, Mod4Mask, DefaultRootWindow(x));
    XSync(x, False);
    return !granted;
}

// Another program holds quick slot 1's chord when the program starts. The palette is
// never opened: each time the program becomes active it sets its shortcuts up afresh,
// grabs included, which would take the chord without waiting for the next try.
class ChordOfAnotherProgramTest : public TextChordTest {
protected:
    void SetUp() override {
        Display* x = otherProgram_->get();
        ASSERT_TRUE(otherProgram_->checked(
            [&] { XGrabKey(x, kX11Key1, Mod4Mask, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync); }));
        ASSERT_NO_FATAL_FAILURE(startWithTheChords());
    }

    void endOtherProgram() { otherProgram_.reset(); }

private:
    std::unique_ptr<X11Display> otherProgram_ = std::make_unique<X11Display>();
};

// Both act on the chord while the other program holds it. X says nothing when the other
// program ends: the program takes the chord a few seconds later, and from then on the
// chord types nothing.
TEST_F(ChordOfAnotherProgramTest, AChordTheOtherProgramLetGoOfIsTakenWithinFiveSecondsAndTypesNothing) {
    bool pasted = false;
    for (int attempt = 0; attempt < kPressAttempts && !pasted; ++attempt) {
        xdotool({"key", "super+1"});
        pasted = waitUntil([&] { return editor.text().endsWith(kSlotContent); }, kHandledWithin);
    }
    ASSERT_TRUE(pasted) << "the chord another program holds never pasted";
    ASSERT_NO_FATAL_FAILURE(typeInTheEditorAlone());

    endOtherProgram();
    ASSERT_TRUE(waitUntil(superOneIsHeld, 5s)) << "the program did not take the chord";

    xdotool({"key", "super+1"});
    EXPECT_TRUE(editorTextBecomes(QByteArray(kTyped) + kSlotContent)) << editor.text().toStdString();
    xdotool({"key", "x"});
    EXPECT_TRUE(editorTextBecomes(QByteArray(kTyped) + kSlotContent + "x")) << editor.text().toStdString();
}

}  // namespace
}  // namespace quorvel::e2e
