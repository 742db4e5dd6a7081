/*
 * Tests that the X11 key synthesizer types its shortcuts into a live editor window and puts the
 * user's held modifiers back afterwards. Each test drives both the synthesizer and xdotool, then
 * checks the result in two ways: the editor's text and key log, and the X server's key state
 * through XQueryKeymap. The release, post and restore calls must run in that order, because
 * restoring presses again only what the release took away. Tests that press keys with xdotool also
 * let them go, so the next test does not find them held.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <vector>

#include "X11Display.h"
#include "X11KeySynthesizer.h"
#include "X11SynthesizedKeys.h"
#include "e2e/E2eHarness.h"

#include <X11/Xlib.h>

namespace quorvel {
namespace {

using e2e::TargetEditor;
using e2e::xdotool;
using namespace std::chrono_literals;

// X keycodes that the tests look up in the server's keymap.
constexpr unsigned kLeftCtrl = 37;
constexpr unsigned kLeftShift = 50;
constexpr unsigned kLeftAlt = 64;

// Key presses of the editor's log as "key/modifiers", Qt's hexadecimal values.
QStringList pressList(const QStringList& keyLog) {
    QStringList presses;
    // A log line "press key=0x56 modifiers=0x4000000" becomes "56/4000000"; log lines of any other
    // kind are skipped.
    static const QRegularExpression press("^press key=0x([0-9a-f]+) modifiers=0x([0-9a-f]+)");
    for (const QString& line : keyLog) {
        const QRegularExpressionMatch match = press.match(line);
        if (match.hasMatch()) presses << match.captured(1) + "/" + match.captured(2);
    }
    return presses;
}

// The same, separated by blanks.
std::string pressesOf(const QStringList& keyLog) { return pressList(keyLog).join(' ').toStdString(); }

class KeySynthesizerX11Test : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, so no test runs without a synthesizer and a
        // focused editor.
        ASSERT_TRUE(synthesizer.isAvailable());
        ASSERT_TRUE(editor.start());
        ASSERT_TRUE(editor.focus());
    }

    bool isDown(unsigned keycode) const {
        char keymap[32];
        XQueryKeymap(display.get(), keymap);
        // XQueryKeymap fills 256 bits, one per keycode, so keycode 37 is bit 5 of byte 4.
        return (keymap[keycode / 8] >> (keycode % 8)) & 1;
    }

    // Sends keys to the editor and waits until its text reads as expected.
    bool keysGiveText(const QStringList& xdotoolArguments, const QByteArray& expected) {
        xdotool(xdotoolArguments);
        // Returns false if the text still differs after five seconds, so a lost key fails the test
        // instead of hanging it.
        return waitUntil([&] { return editor.text() == expected; }, 5s);
    }

    X11Display display;
    X11SynthesizedKeys synthesized;
    // The synthesizer takes `synthesized` at construction, so `synthesized` must stay declared
    // above it to be built first.
    X11KeySynthesizer synthesizer{synthesized};
    TargetEditor editor;
};

TEST_F(KeySynthesizerX11Test, CommandVPastesTheClipboard) {
    QGuiApplication::clipboard()->setText("pasted ✓");

    synthesizer.postKeyStroke(SynthesizedKey::commandV);

    // The editor fetches the text from this process, which serves it while it waits.
    EXPECT_TRUE(waitUntil([&] { return editor.text() == "pasted ✓"; }, 5s)) << editor.text().toStdString();
    // The log holds key presses only, so these are the two presses of the synthesized chord, in
    // order.
    EXPECT_EQ(pressesOf(editor.keyLog()), "1000021/4000000 56/4000000");
}

TEST_F(KeySynthesizerX11Test, CommandUpAndDownMoveTheCaretToTheStartAndTheEnd) {
    ASSERT_TRUE(keysGiveText({"type", "one"}, "one"));
    ASSERT_TRUE(keysGiveText({"key", "Return"}, "one\n"));
    ASSERT_TRUE(keysGiveText({"type", "two"}, "one\ntwo"));

    synthesizer.postKeyStroke(SynthesizedKey::commandUp);
    // The typed character shows where the caret went.
    EXPECT_TRUE(keysGiveText({"type", "^"}, "^one\ntwo")) << editor.text().toStdString();

    synthesizer.postKeyStroke(SynthesizedKey::commandDown);
    EXPECT_TRUE(keysGiveText({"type", "$"}, "^one\ntwo$")) << editor.text().toStdString();
}

TEST_F(KeySynthesizerX11Test, HeldModifiersAreReleasedForOurKeysAndPressedAgainAfterwards) {
    QGuiApplication::clipboard()->setText("plain");
    xdotool({"keydown", "ctrl+shift"});
    ASSERT_TRUE(isDown(kLeftCtrl) && isDown(kLeftShift));

    synthesizer.releaseHeldModifiers();
    EXPECT_FALSE(isDown(kLeftCtrl));
    EXPECT_FALSE(isDown(kLeftShift));
    // Runs between release and restore, so the paste arrives with the user's Ctrl and Shift up.
    synthesizer.postKeyStroke(SynthesizedKey::commandV);
    synthesizer.restoreHeldModifiers();

    EXPECT_TRUE(isDown(kLeftCtrl));
    EXPECT_TRUE(isDown(kLeftShift));
    // Lets the keys go so that later tests start with no modifier held.
    xdotool({"keyup", "shift", "ctrl"});
    EXPECT_FALSE(isDown(kLeftCtrl));
    EXPECT_FALSE(isDown(kLeftShift));

    EXPECT_TRUE(waitUntil([&] { return editor.text() == "plain"; }, 5s)) << editor.text().toStdString();
    // The presses that restore sends arrive after the text has changed, so the log is awaited
    // until all six are in.
    EXPECT_TRUE(waitUntil([&] { return pressList(editor.keyLog()).size() >= 6; }, 5s));
    // Ctrl and Shift from the user, then our Ctrl+V alone (no Shift), then the held keys again.
    EXPECT_EQ(pressesOf(editor.keyLog()),
              "1000021/4000000 1000020/6000000 1000021/4000000 56/4000000 1000020/2000000 1000021/6000000");
}

// The chord is let go of while the paste runs, by another XTEST client as an on-screen
// keyboard or a remote desktop sends keys: what it let go of stays up, the rest is
// pressed again.
TEST_F(KeySynthesizerX11Test, OnlyTheModifiersStillHeldWhenThePasteEndsArePressedAgain) {
    // downAfter and upAfter list the keycodes that must be down or up after restore.
    struct Case {
        const char* name;
        QString held;
        QStringList letGo;
        std::vector<unsigned> downAfter;
        std::vector<unsigned> upAfter;
    };
    const Case cases[] = {
        {"Alt let go of", "alt", {"alt"}, {}, {kLeftAlt}},
        {"Ctrl, which the paste presses too, let go of", "ctrl", {"ctrl"}, {}, {kLeftCtrl}},
        {"Ctrl let go of, Alt still held", "ctrl+alt", {"ctrl"}, {kLeftAlt}, {kLeftCtrl}},
    };
    // Set once, because every case pastes the same text.
    QGuiApplication::clipboard()->setText("plain");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        xdotool({"keydown", each.held});

        synthesizer.releaseHeldModifiers();
        // Lets keys go between release and restore, as the other client would during the paste.
        xdotool(QStringList{"keyup"} + each.letGo);
        synthesizer.postKeyStroke(SynthesizedKey::commandV);
        synthesizer.restoreHeldModifiers();

        for (const unsigned keycode : each.downAfter) EXPECT_TRUE(isDown(keycode)) << keycode;
        for (const unsigned keycode : each.upAfter) EXPECT_FALSE(isDown(keycode)) << keycode;
        // Lets go of every held key, so each case starts with none down.
        xdotool({"keyup", each.held});
    }
}

TEST_F(KeySynthesizerX11Test, NothingIsPressedAgainWhenNoModifierWasHeld) {
    synthesizer.releaseHeldModifiers();
    synthesizer.restoreHeldModifiers();
    ASSERT_TRUE(keysGiveText({"type", "x"}, "x"));

    // A single press with no modifiers, so restore with nothing held sent no keys.
    EXPECT_EQ(pressesOf(editor.keyLog()), "58/0");
}

}  // namespace
}  // namespace quorvel
