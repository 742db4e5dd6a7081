// Global chords, which an editor would read as typed text or take as its own shortcuts,
// end to end: the real program on a real X server with openbox, the target editor in front.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
// The default palette chord, and quick slot 1 on Ctrl+Alt+1.
const Chords kCtrlChords{KeyboardShortcut(47, kCommandModifier | kShiftModifier), "ctrl+shift+period",
                         KeyboardShortcut(18, kCommandModifier | kOptionModifier), "ctrl+alt+1"};

// X11 keycodes of physical keys.
constexpr unsigned int kX11Key1 = 10, kX11LeftSuper = 133, kX11RightAlt = 108;

bool paletteIsActive() { return windowName(activeWindow()) == kPaletteTitle; }

constexpr const char* kUsersClipboard = "what the user had copied";

QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

// How often the program has pasted the prompt of quick slot 1, as it stored it; 0 before
// it stored the library.
qint64 usesOfSlotOne(const QuorvelProcess& quorvel) {
    QFile library(quorvel.configurationFolder() + "/prompts.json");
    if (!library.open(QIODevice::ReadOnly)) return 0;
    return QJsonDocument::fromJson(library.readAll()).array().at(0).toObject().value("usageCount").toInteger();
}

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
        ASSERT_NO_FATAL_FAILURE(seedTheChords(quorvel, chords_.palette));
        ASSERT_TRUE(quorvel.start());
        ASSERT_TRUE(editor.start());
        ASSERT_TRUE(editor.focus());
    }

    // The library and the shortcuts, with this palette chord.
    void seedTheChords(QuorvelProcess& program, const KeyboardShortcut& palette) const {
        ShortcutMap shortcuts = KeyboardShortcut::defaultShortcuts();
        shortcuts.insert_or_assign(ShortcutAction::showPalette, palette);
        shortcuts.insert_or_assign(ShortcutAction::quickSlot1, chords_.slotOne);
        program.seedPreferences(library());
        program.seedShortcuts(shortcuts);
    }

    // Once the palette opened the program hears every chord; then the editor holds "abc".
    void waitUntilChordsAreHeard(const char* paletteKeys = nullptr) {
        bool opened = false;
        for (int attempt = 0; attempt < kPressAttempts && !opened; ++attempt) {
            xdotool({"key", paletteKeys ? paletteKeys : chords_.paletteKeys});
            opened = waitUntil(paletteIsActive, kHandledWithin);
        }
        ASSERT_TRUE(opened) << "the palette chord never opened the palette";
        ASSERT_NO_FATAL_FAILURE(closePalette());
        ASSERT_NO_FATAL_FAILURE(typeInTheEditorAlone());
    }

    // Puts the user's text on the clipboard, owned by this process as another application's would be.
    static void copyTheUsersText() {
        clipboard().setText(kUsersClipboard);
        ASSERT_TRUE(clipboard().ownsClipboard());
    }

    static bool theUsersClipboardComesBack() {
        return waitUntil([] { return clipboard().text() == kUsersClipboard; }, kPasteWithin);
    }

    // The paste is there once, and the chord typed nothing: keys arrive in order, so once
    // an "x" typed after it is there, a character of the chord would be too.
    void expectOnePasteAndNothingTyped(int pastes = 1) {
        QByteArray expected = kTyped;
        for (int paste = 0; paste < pastes; ++paste) expected += kSlotContent;
        EXPECT_TRUE(editorTextBecomes(expected)) << editor.text().toStdString();
        xdotool({"key", "x"});
        EXPECT_TRUE(editorTextBecomes(expected + "x")) << editor.text().toStdString();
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

// A Qt editor types the character of a Ctrl+Alt chord too.
class CtrlChordTest : public TextChordTest {
protected:
    CtrlChordTest() : TextChordTest(kCtrlChords) {}
};

TEST_F(CtrlChordTest, NeitherTheDefaultPaletteChordNorACtrlAltQuickSlotChordTypesIntoTheEditorInFront) {
    ASSERT_EQ(shortcutLabel(kCtrlChords.slotOne), "Ctrl+Alt+1");
    expectNeitherChordTypesIntoTheEditor();
}

// Pressed and let go of with nothing between, as XTEST, on-screen keyboards and remote
// desktops send a chord: the release comes while the chord's grab still holds the key.
TEST_F(TextChordTest, FiveTapsPasteFiveTimesAndTypeNothing) {
    constexpr int kTaps = 5;
    for (int tap = 0; tap < kTaps; ++tap) pressKeycodes({kX11LeftSuper, kX11Key1});

    expectOnePasteAndNothingTyped(kTaps);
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

// Another program holds quick slot 1's chord when the program starts.
class ChordOfAnotherProgramTest : public TextChordTest {
protected:
    void SetUp() override {
        Display* x = otherProgram_->get();
        ASSERT_TRUE(otherProgram_->checked(
            [&] { XGrabKey(x, kX11Key1, Mod4Mask, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync); }));
        TextChordTest::SetUp();
    }

    void endOtherProgram() { otherProgram_.reset(); }

private:
    std::unique_ptr<X11Display> otherProgram_ = std::make_unique<X11Display>();
};

// The chord is the other program's: the program does nothing on it, neither paste nor use.
// X says nothing when the other program ends: the program takes the chord a few seconds
// later, and from then on the chord pastes once and types nothing.
TEST_F(ChordOfAnotherProgramTest, AChordAnotherProgramHoldsDoesNothingUntilTheProgramTakesIt) {
    ASSERT_NO_FATAL_FAILURE(copyTheUsersText());
    // The program hears keys in order: once the palette chord pressed after it opened the
    // palette, the program has had the held chord, and a paste would have begun.
    xdotool({"key", "super+1"});
    ASSERT_NO_FATAL_FAILURE(waitUntilChordsAreHeard());
    EXPECT_TRUE(clipboard().ownsClipboard()) << "the program began a paste";

    endOtherProgram();
    ASSERT_TRUE(waitUntil(superOneIsHeld, 5s)) << "the program did not take the chord";

    xdotool({"key", "super+1"});
    expectOnePasteAndNothingTyped();
    EXPECT_TRUE(theUsersClipboardComesBack()) << clipboard().text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return usesOfSlotOne(quorvel) >= 1; }, kPasteWithin));
    EXPECT_EQ(usesOfSlotOne(quorvel), 1);
}

// Two instances with configurations of their own and one quick-slot chord: the one that
// holds the chord pastes, the other does nothing. The second has a palette chord of its
// own, which tells when it hears the chords.
TEST_F(TextChordTest, OfTwoInstancesOnOneChordOnlyTheOneHoldingItPastes) {
    QuorvelProcess second;
    ASSERT_NO_FATAL_FAILURE(seedTheChords(second, kAltChords.palette));
    ASSERT_TRUE(second.start());
    ASSERT_NO_FATAL_FAILURE(waitUntilChordsAreHeard(kAltChords.paletteKeys));
    ASSERT_NO_FATAL_FAILURE(copyTheUsersText());

    xdotool({"key", "super+1"});

    expectOnePasteAndNothingTyped();
    EXPECT_TRUE(theUsersClipboardComesBack()) << clipboard().text().toStdString();
    EXPECT_EQ(second.stop(), 0);
}

}  // namespace
}  // namespace quorvel::e2e
