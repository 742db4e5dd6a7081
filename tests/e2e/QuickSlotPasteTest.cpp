// The quick-slot road end to end: the real program, a real X server with a window
// manager, keys typed with xdotool into a separate editor application.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <functional>
#include <iostream>

#include "E2eHarness.h"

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

class QuickSlotPasteTest : public testing::Test {
protected:
    void SetUp() override {
        quorvel.seedPreferences(kLibrary);
        ASSERT_TRUE(quorvel.start());
        ASSERT_TRUE(editor.start());
        ASSERT_TRUE(editor.focus());
    }

    void TearDown() override {
        const int status = quorvel.stop();
        EXPECT_EQ(status, 0) << "quorvel did not quit cleanly";
        if (HasFailure()) {
            std::cerr << "--- quorvel output:\n"
                      << quorvel.output().toStdString() << "\n--- editor keys:\n"
                      << editor.keyLog().join('\n').toStdString() << "\n";
        }
    }

    // Puts content on the clipboard, owned by this process as another application's would be.
    void copy(QMimeData* content) {
        clipboard().setMimeData(content);
        ASSERT_TRUE(clipboard().ownsClipboard());
    }

    // Presses the chord until the program reacts (it takes the clipboard), at most a
    // few times; `release` lets go of a chord that is held down.
    void pressUntilHandled(const std::function<void()>& press, const std::function<void()>& release = {}) {
        for (int attempt = 0; attempt < kPressAttempts; ++attempt) {
            press();
            if (waitUntil([] { return !clipboard().ownsClipboard(); }, kHandledWithin)) return;
            if (release) release();
        }
        FAIL() << "quorvel never reacted to the quick-slot chord";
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

    QuorvelProcess quorvel;
    TargetEditor editor;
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

}  // namespace
}  // namespace quorvel::e2e
