// The prompt editor of the real program with long contents: New Prompt (Ctrl+N in the
// palette) opens it with the clipboard's text, and the keys are typed with xdotool.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <iostream>

#include "E2eHarness.h"
#include "ForeignClipboard.h"

namespace quorvel::e2e {
namespace {

constexpr auto kShownWithin = 3s;
constexpr int kPressAttempts = 8;
constexpr auto kSavedWithin = 10s;
// Qt waits that long for an answer from a clipboard owner that died after it was asked.
constexpr auto kUnansweredClipboardWait = 5s;
// A main thread held by laying out a long line would answer SIGTERM only once free again.
constexpr auto kQuitWithin = 1s;

QString activeTitle() { return windowName(activeWindow()); }

// `count` lines of 80 characters, each ended by a line feed.
QString linesOf80(int count) {
    QString lines;
    for (int line = 0; line < count; ++line) {
        lines += QStringLiteral("line %1 %2\n").arg(line, 5, 10, QChar(u'0')).arg(QString(68, u'x'));
    }
    return lines;
}

class PromptEditorTest : public QuorvelWithEditorTest {
protected:
    PromptEditorTest()
        : QuorvelWithEditorTest(quickSlotOneLibrary("5D3C2B1A-0F9E-4D8C-B7A6-958473625140", "Slot one", "slot text")) {}

    // Opens the editor as New Prompt does with `text` on the clipboard: Ctrl+N in the palette.
    // Until the program has installed its key monitors a press of the palette's shortcut
    // goes unnoticed.
    static void newPromptFromClipboard(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        for (int attempt = 0; attempt < kPressAttempts && activeTitle() != kPaletteTitle; ++attempt) {
            xdotool({"key", "ctrl+shift+period"});
            waitUntil([] { return activeTitle() == kPaletteTitle; }, kShownWithin);
        }
        ASSERT_EQ(activeTitle(), kPaletteTitle);
        xdotool({"key", "ctrl+n"});
        ASSERT_TRUE(waitUntil([] { return activeTitle() == "Edit Prompt"; }, kShownWithin));
    }

    // The content of the stored prompt with that title; empty while there is none.
    QString storedContent(const QString& title) const {
        QFile file(quorvel.configurationFolder() + "/prompts.json");
        if (!file.open(QIODevice::ReadOnly)) return {};
        for (const QJsonValue prompt : QJsonDocument::fromJson(file.readAll()).array()) {
            if (prompt["title"] == title) return prompt["content"].toString();
        }
        return {};
    }
};

TEST_F(PromptEditorTest, ThirtyThousandCharactersInLinesFromTheClipboardAreEditedAndSavedWhole) {
    const QString lines = linesOf80(375);
    newPromptFromClipboard(lines);
    // The title field has the keyboard, its text selected: typing replaces it.
    xdotool({"type", "--delay", "20", "Long notes"});
    xdotool({"key", "--delay", "40", "Tab", "ctrl+End"});
    xdotool({"type", "--delay", "20", "Thanks"});
    xdotool({"key", "ctrl+Return"});
    EXPECT_TRUE(waitUntil([&] { return !storedContent("Long notes").isEmpty(); }, kSavedWithin));
    EXPECT_TRUE(storedContent("Long notes") == lines + "Thanks") << storedContent("Long notes").size() << " characters";
}

// A megabyte on one line, taken by New Prompt, then pasted into a megabyte of lines that
// the field edits: it is shown in part, and refused, without holding the program.
// Return presses the button the keyboard is on: Shift+Tab from the title goes round to Save.
TEST_F(PromptEditorTest, ReturnOnTheFocusedSaveButtonSaves) {
    newPromptFromClipboard("saved by Return");
    xdotool({"type", "--delay", "20", "Return saves"});
    xdotool({"key", "--delay", "40", "shift+Tab", "Return"});
    EXPECT_TRUE(waitUntil([&] { return storedContent("Return saves") == "saved by Return"; }, kSavedWithin))
        << storedContent("Return saves").toStdString();
}

TEST_F(PromptEditorTest, AMegabyteOnOneLineLeavesTheProgramAnsweringSigtermWithinASecond) {
    const QString line(1'000'000, u'x');
    newPromptFromClipboard(line);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return activeTitle() != "Edit Prompt"; }, kShownWithin));
    newPromptFromClipboard(linesOf80(12'500));
    ForeignClipboardOwner pasted({{"UTF8_STRING", line.toUtf8()}});
    ASSERT_TRUE(pasted.waitUntilOwning());
    xdotool({"key", "--delay", "40", "Tab", "ctrl+End", "ctrl+v"});
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> requests = pasted.requests();
            return std::find(requests.begin(), requests.end(), "UTF8_STRING") != requests.end();
        },
        kShownWithin));

    // Signalled as soon as the program has the text.
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    quorvel.sendSignal(SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return !quorvel.isRunning(); }, kQuitWithin));
    std::cout << "quit " << sinceSignal.elapsed() << " ms after SIGTERM\n";
}

// Ctrl+V over the whole content while the clipboard's owner is killed (SIGKILL) at one
// moment of the paste: the program goes on, and the content is saved as it was.
TEST_F(PromptEditorTest, APasteFromAClipboardOwnerKilledMidPasteLeavesTheContentAsItWas) {
    const struct {
        const char* moment;
        const char* request;  // the owner is killed once asked for it; before Ctrl+V when null
    } cases[] = {
        {"before Ctrl+V: nobody owns the clipboard", nullptr},
        {"asked for its targets", "TARGETS"},
        {"asked for the text", "UTF8_STRING"},
    };
    int number = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.moment);
        const QString title = QStringLiteral("Kept %1").arg(++number);
        newPromptFromClipboard("held text");
        xdotool({"type", "--delay", "20", title});
        xdotool({"key", "--delay", "40", "Tab", "ctrl+a"});

        QProcess owner;
        owner.start(QUORVEL_CLIPBOARD_OWNER, {"pasted", testCase.request ? testCase.request : "TARGETS"});
        ASSERT_TRUE(waitUntil([&] { return owner.canReadLine() && owner.readLine() == "owning\n"; }, kShownWithin));
        if (!testCase.request) {
            owner.kill();
            owner.waitForFinished();
        }
        xdotool({"key", "ctrl+v"});
        if (testCase.request) {
            ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }, kShownWithin));
            EXPECT_EQ(owner.readLine().trimmed().toStdString(), testCase.request);
            owner.kill();
            owner.waitForFinished();
        }

        xdotool({"key", "ctrl+Return"});
        EXPECT_TRUE(
            waitUntil([&] { return storedContent(title) == "held text"; }, kSavedWithin + kUnansweredClipboardWait))
            << storedContent(title).toStdString();
        ASSERT_TRUE(quorvel.isRunning());
    }
}

}  // namespace
}  // namespace quorvel::e2e
