// The quick-slot road end to end: the real program, a real X server with a window
// manager, keys typed with xdotool into a separate editor application.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <functional>
#include <iostream>

#include "E2eHarness.h"
#include "ForeignClipboard.h"

namespace quorvel::e2e {
namespace {

// Slot 1 holds a prompt whose enhancement adds a level-2 header, so what arrives is
// the rendered prompt, not its stored content.
constexpr const char* kLibrary = R"([{
  "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
  "title": "Slot one",
  "content": "Hello from quick slot one: naïve café ✓",
  "tags": [],
  "defaultEnhancement": {"placement": "Cursor", "newlineAfter": false, "blankLineAfter": false,
                         "newlineBefore": false, "blankLineBefore": false, "wrapPrefix": "", "wrapSuffix": "",
                         "codeFenceLanguage": "", "transforms": ["Add header"], "headerLevel": 2,
                         "timestampFormat": ""},
  "variables": [],
  "isFavorite": false,
  "isArchived": false,
  "quickSlot": 1,
  "createdDate": 787000000.0,
  "lastUsedDate": 787000000.0,
  "usageCount": 0,
  "perAppEnhancements": {},
  "displayOrder": 0
}])";
constexpr const char* kRendered = "## Hello from quick slot one: naïve café ✓";
constexpr const char* kPreviousText = "what the user had copied";

// Until the program has installed its key monitors a chord goes unnoticed; once it
// has, the insertion takes the clipboard from this process within milliseconds.
constexpr auto kHandledWithin = 3s;
constexpr int kPressAttempts = 8;
constexpr auto kPasteWithin = 10s;

// Serves this process's events (the clipboard it owns) for a while.
void pumpEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= duration.count(); }, duration + 1s);
}

QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

QByteArray pngBytes() {
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(x * 10, y * 15, 200, 255 - x));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class QuickSlotPasteTest : public QuorvelWithEditorTest {
protected:
    explicit QuickSlotPasteTest(std::chrono::milliseconds targetPasteDelay = {})
        : QuorvelWithEditorTest(kLibrary, targetPasteDelay) {}

    // Puts content on the clipboard, owned by this process as another application's would be.
    void copy(QMimeData* content) {
        clipboard().setMimeData(content);
        ASSERT_TRUE(clipboard().ownsClipboard());
    }

    // Presses the chord until the program reacts (it takes the clipboard from this
    // process, or from the owner `taken` watches), at most a few times; `release` lets go
    // of a chord that is held down.
    void pressUntilHandled(
        const std::function<void()>& press, const std::function<void()>& release = {},
        const std::function<bool()>& taken = [] { return !clipboard().ownsClipboard(); }) {
        for (int attempt = 0; attempt < kPressAttempts; ++attempt) {
            press();
            if (waitUntil(taken, kHandledWithin)) return;
            if (release) release();
        }
        FAIL() << "quorvel never reacted to the quick-slot chord";
    }

    void pressSlotOneUntilHandled() {
        pressUntilHandled([] { xdotool({"key", "ctrl+shift+1"}); });
    }

    void copyText(const char* text) {
        auto* content = new QMimeData;
        content->setText(text);
        copy(content);
    }

    bool textArrives() {
        return waitUntil([&] { return editor.text() == kRendered; }, kPasteWithin);
    }

    // The program owns the clipboard again once it put the user's content back.
    bool clipboardComesBack(const std::function<bool(const QMimeData&)>& isTheUsersContent) {
        return waitUntil(
            [&] {
                const QMimeData* content = clipboard().mimeData();
                return content && isTheUsersContent(*content);
            },
            kPasteWithin);
    }

};

TEST_F(QuickSlotPasteTest, TheChordPastesTheRenderedPromptAndTheClipboardTextComesBack) {
    auto* previous = new QMimeData;
    previous->setText(kPreviousText);
    copy(previous);

    pressUntilHandled([] { xdotool({"key", "ctrl+shift+1"}); });

    EXPECT_TRUE(textArrives()) << editor.text().toStdString();
    EXPECT_TRUE(clipboardComesBack([](const QMimeData& content) { return content.text() == kPreviousText; }))
        << clipboard().text().toStdString();
}

TEST_F(QuickSlotPasteTest, AnImageOnTheClipboardComesBackByteForByte) {
    const QByteArray image = pngBytes();
    auto* previous = new QMimeData;
    previous->setData("image/png", image);
    copy(previous);

    pressUntilHandled([] { xdotool({"key", "ctrl+shift+1"}); });

    EXPECT_TRUE(textArrives()) << editor.text().toStdString();
    EXPECT_TRUE(clipboardComesBack([&](const QMimeData& content) { return content.data("image/png") == image; }));
    EXPECT_FALSE(clipboard().mimeData()->hasText());
}

TEST_F(QuickSlotPasteTest, AChordStillHeldDoesNotMergeWithThePaste) {
    auto* previous = new QMimeData;
    previous->setText(kPreviousText);
    copy(previous);

    pressUntilHandled([] { xdotool({"keydown", "ctrl+shift+1"}); }, [] { xdotool({"keyup", "1", "shift", "ctrl"}); });
    // The user lets go only once the text is there.
    EXPECT_TRUE(textArrives()) << editor.text().toStdString();
    xdotool({"keyup", "1", "shift", "ctrl"});

    EXPECT_TRUE(clipboardComesBack([](const QMimeData& content) { return content.text() == kPreviousText; }));
    // The editor saw our Ctrl+V, and never a V pressed with Shift (Ctrl+Shift+V).
    const QRegularExpression vPress("^press key=0x56 modifiers=0x([0-9a-f]+) ");
    QStringList vModifiers;
    for (const QString& line : editor.keyLog()) {
        if (const auto match = vPress.match(line); match.hasMatch()) vModifiers << match.captured(1);
    }
    EXPECT_EQ(vModifiers.join(' ').toStdString(), "4000000") << editor.keyLog().join('\n').toStdString();
    EXPECT_EQ(editor.text(), kRendered);
}

TEST_F(QuickSlotPasteTest, AClipboardOwnerThatNeverAnswersDelaysThePasteByHalfASecondAtMost) {
    ForeignClipboardOwner hung({{"UTF8_STRING", QByteArray(kPreviousText)}}, ForeignClipboardOwner::Answers::never);
    ASSERT_TRUE(hung.waitUntilOwning());

    QElapsedTimer sincePress;
    pressUntilHandled(
        [&] {
            sincePress.start(), xdotool({"key", "ctrl+shift+1"});
        },
        {}, [&] { return hung.lostOwnership(); });
    EXPECT_TRUE(textArrives()) << editor.text().toStdString();
    const qint64 pasteTook = sincePress.elapsed();
    std::cout << "paste with a clipboard owner that never answers: " << pasteTook << " ms from the chord\n";
    // The 500 ms bound, the 30 ms settle wait and the editor's own work; a blocking
    // read would wait for Qt's five-second clipboard timeout.
    EXPECT_LT(pasteTook, 2000);
    EXPECT_EQ(hung.requests().front(), "TARGETS");

    // What was not read cannot come back: the prompt stays on the clipboard.
    pumpEvents();
    ForeignClipboardReader reader;
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray(kRendered));
}

// The target reads the clipboard 400 ms after Ctrl+V, as a slow application does.
class SlowTargetPasteTest : public QuickSlotPasteTest {
protected:
    SlowTargetPasteTest() : QuickSlotPasteTest(400ms) {}
};

TEST_F(SlowTargetPasteTest, AClipboardHistoryToolReadingAtOnceDoesNotMakeTheTargetPasteTheOldClipboard) {
    ClipboardHistoryReader history;
    ASSERT_TRUE(history.waitUntilWatching());
    copyText(kPreviousText);

    pressSlotOneUntilHandled();

    EXPECT_TRUE(textArrives()) << editor.text().toStdString();
    EXPECT_TRUE(clipboardComesBack([](const QMimeData& content) { return content.text() == kPreviousText; }))
        << clipboard().text().toStdString();
    // The history tool got our text at once, marked as a secret to keep out of its history.
    std::vector<ClipboardHistoryReader::Entry> ours;
    for (const auto& entry : history.entries()) {
        if (entry.text == QByteArray(kRendered)) ours.push_back(entry);
    }
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].passwordManagerHint, QByteArray("secret"));
}

// Quitting (SIGTERM) this long after the program took the clipboard for a paste:
// before its Ctrl+V, about when it sends it, and while it waits for the target's fetch.
class QuitDuringPasteTest : public QuickSlotPasteTest, public testing::WithParamInterface<int> {};

TEST_P(QuitDuringPasteTest, LeavesTheUsersClipboardWithTheClipboardManager) {
    ClipboardManager manager;
    ASSERT_TRUE(manager.waitUntilRunning());
    copyText(kPreviousText);

    pressSlotOneUntilHandled();
    QElapsedTimer sinceTaken;
    sinceTaken.start();
    pumpEventsFor(std::chrono::milliseconds(GetParam()));
    const qint64 quitAt = sinceTaken.elapsed();
    EXPECT_EQ(quorvel.stop(), 0);
    std::cout << "SIGTERM " << quitAt << " ms after quorvel took the clipboard; it ended " << sinceTaken.elapsed()
              << " ms after\n";

    EXPECT_TRUE(textArrives()) << "the paste under way is finished";
    EXPECT_EQ(manager.saves(), 1);
    ForeignClipboardReader reader;
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray(kPreviousText));
}

INSTANTIATE_TEST_SUITE_P(FirstEightyMilliseconds, QuitDuringPasteTest, testing::Values(0, 40, 80));

TEST_F(QuickSlotPasteTest, OfTwoWindowsOfOneApplicationTheOneInFrontReceivesThePaste) {
    TargetEditor twoWindows;
    ASSERT_TRUE(twoWindows.start(2));
    ASSERT_TRUE(twoWindows.focus(2));
    // The first window goes on top of the second, which keeps the focus.
    xdotool({"windowraise", QString::number(twoWindows.windowId(1))});
    ASSERT_EQ(activeWindow(), twoWindows.windowId(2));
    copyText(kPreviousText);

    pressSlotOneUntilHandled();

    EXPECT_TRUE(waitUntil([&] { return twoWindows.text(2) == kRendered; }, kPasteWithin))
        << twoWindows.text(2).toStdString();
    EXPECT_EQ(twoWindows.text(1), "");
    EXPECT_EQ(activeWindow(), twoWindows.windowId(2));
    EXPECT_TRUE(clipboardComesBack([](const QMimeData& content) { return content.text() == kPreviousText; }));
}

}  // namespace
}  // namespace quorvel::e2e
