/*
 * Tests QtPasteboard against real X11 clipboard traffic, with helper clients that own or read the
 * clipboard as another application would. The fixture starts each test by having another client
 * clear the clipboard and waiting until this process's change count shows it. readSnapshot and
 * readString answer through callbacks on the event loop, within a time and byte limit, and the
 * helpers wait for the answer. The tests cover plain reads, fetch counting for our own text,
 * snapshots that keep every original format byte for byte while skipping formats derived from
 * another, restore, size and time limits, and content sent in pieces.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <functional>
#include <optional>

#include "QtPasteboard.h"
#include "e2e/ForeignClipboard.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using e2e::ForeignClipboardOwner;
using e2e::ForeignClipboardReader;
using namespace std::chrono_literals;

// Converts Qt bytes to the vector form ClipboardFormat holds, so snapshots compare by value.
std::vector<std::uint8_t> bytesOf(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

// Not a valid image, but bytes no text conversion survives: a zero, a lone 0xFF, CR LF.
const QByteArray kImageBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452ff00fe0d0a00");

class QtPasteboardX11Test : public testing::Test {
protected:
    void SetUp() override {
        // Each test begins with a clipboard another client has cleared, known to this process, so
        // our first write carries a newer time than that change.
        afterForeignChange([&] { reader.clear(); });
    }

    // Runs a change of the clipboard by another client and waits until this process
    // has heard of it. Qt takes the clipboard with the time of the last server event
    // it has seen; the server refuses a time older than the last change.
    void afterForeignChange(const std::function<void()>& change) {
        // Taken before the change so only a later, larger count ends the wait.
        const std::int64_t before = pasteboard.changeCount();
        change();
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }, 5s));
    }

    // Another application takes the clipboard with these targets, and this process hears of it.
    void takenBy(std::optional<ForeignClipboardOwner>& owner, const ForeignClipboardOwner::Targets& targets,
                 ForeignClipboardOwner::Answers answers = ForeignClipboardOwner::Answers::always) {
        afterForeignChange([&] {
            owner.emplace(targets, answers);
            // A failed assert here returns only from this lambda; the wait in afterForeignChange
            // still runs and fails on its own.
            ASSERT_TRUE(owner->waitUntilOwning());
        });
    }

    // Reads a snapshot the way the insertion does, and waits for the answer.
    std::optional<ClipboardSnapshot> readSnapshot(SnapshotLimits limits = {5000ms, std::size_t{64} << 20}) {
        // The outer optional tells "no answer yet" from an answer that carries no snapshot.
        std::optional<std::optional<ClipboardSnapshot>> answer;
        pasteboard.readSnapshot(limits, [&](std::optional<ClipboardSnapshot> snapshot) { answer = snapshot; });
        // The callback must not run inside readSnapshot itself.
        EXPECT_FALSE(answer.has_value()) << "the answer comes later, on the event loop";
        // Five seconds beyond the read's own deadline, so a read that ends at its deadline still
        // gets reported.
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, limits.time + 5s));
        return answer.value_or(std::nullopt);
    }

    // Reads the text the way a new prompt does, and waits for the answer.
    TextRead readString(SnapshotLimits limits = {5000ms, std::size_t{64} << 20}) {
        std::optional<TextRead> answer;
        pasteboard.readString(limits, [&](TextRead read) { answer = read; });
        EXPECT_FALSE(answer.has_value()) << "the answer comes later, on the event loop";
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, limits.time + 5s));
        return answer.value_or(TextRead{});
    }

    QtPasteboard pasteboard;
    ForeignClipboardReader reader;
};

TEST_F(QtPasteboardX11Test, ReadsTheTextAnotherApplicationCopied) {
    // Built directly rather than through takenBy, since string() reads the clipboard at once.
    ForeignClipboardOwner owner({{"UTF8_STRING", QByteArray("Grüße ✓")}});
    ASSERT_TRUE(owner.waitUntilOwning());

    EXPECT_EQ(pasteboard.string(), "Grüße ✓");
}

TEST_F(QtPasteboardX11Test, HasNoTextWhenTheClipboardHoldsOnlyAnImage) {
    ForeignClipboardOwner owner({{"image/png", kImageBytes}});
    ASSERT_TRUE(owner.waitUntilOwning());

    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

TEST_F(QtPasteboardX11Test, OnlyReadsOfOurTextAfterThePasteKeysCountAsFetches) {
    ASSERT_TRUE(pasteboard.setString("Rendered prompt ✓"));
    // A history tool reading at once, and our own reads, are no fetch.
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray("Rendered prompt ✓"));
    EXPECT_EQ(pasteboard.string(), "Rendered prompt ✓");
    ASSERT_TRUE(readSnapshot());
    EXPECT_FALSE(pasteboard.wasFetched());

    pasteboard.countFetchesFromNow();
    // The helper serves "secret" for the password-manager hint target while our text is on the
    // clipboard.
    EXPECT_EQ(reader.read("x-kde-passwordManagerHint"), QByteArray("secret"));
    EXPECT_FALSE(pasteboard.wasFetched()) << "reading the hint is no fetch of the text";
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray("Rendered prompt ✓"));
    EXPECT_TRUE(pasteboard.wasFetched());

    ASSERT_TRUE(pasteboard.setString("Next"));
    // New text and a fresh start of counting leave wasFetched false until someone reads again.
    pasteboard.countFetchesFromNow();
    EXPECT_FALSE(pasteboard.wasFetched());
}

// A prompt may begin with a byte-order mark: the paste carries it as the prompt holds it.
TEST_F(QtPasteboardX11Test, OurTextIsServedByteForByteWithALeadingByteOrderMark) {
    const std::string text = "\uFEFFHello ✓";
    ASSERT_TRUE(pasteboard.setString(text));
    // The bytes served include the mark unchanged.
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray::fromStdString(text));
    EXPECT_EQ(pasteboard.string(), text);
}

TEST_F(QtPasteboardX11Test, SnapshotAndRestoreKeepEveryFormatByteForByte) {
    // Twenty bytes: the JSON, a zero byte and "tail", so nothing may stop at the zero.
    const QByteArray custom("{\"cells\":[1,2]}\0tail", 20);
    ClipboardSnapshot snapshot;
    std::optional<ForeignClipboardOwner> owner;
    afterForeignChange([&] {
        owner.emplace(ForeignClipboardOwner::Targets{
            {"UTF8_STRING", QByteArray("before")}, {"image/png", kImageBytes}, {"application/x-sheet", custom}});
        ASSERT_TRUE(owner->waitUntilOwning());
    });
    snapshot = readSnapshot().value_or(ClipboardSnapshot{});
    // The UTF8_STRING target is kept under the name "text/plain"; the other two keep their own
    // names.
    const ClipboardSnapshot expected = {ClipboardFormat{"text/plain", bytesOf("before")},
                                        ClipboardFormat{"image/png", bytesOf(kImageBytes)},
                                        ClipboardFormat{"application/x-sheet", bytesOf(custom)}};
    EXPECT_EQ(snapshot, expected);

    ASSERT_TRUE(pasteboard.setString("rendered"));
    // Our write takes the clipboard from the other application.
    EXPECT_TRUE(waitUntil([&] { return owner->lostOwnership(); }, 5s));
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray("rendered"));
    // Restore must bring back all three formats after our text replaced them.
    ASSERT_TRUE(pasteboard.restore(snapshot));

    EXPECT_EQ(reader.read("image/png"), kImageBytes);
    EXPECT_EQ(reader.read("application/x-sheet"), custom);
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray("before"));
    EXPECT_EQ(pasteboard.string(), "before");
    // Reading our restored content yields the same snapshot as reading the original owner's.
    EXPECT_EQ(readSnapshot(), expected) << "our own content reads the same";
}

TEST_F(QtPasteboardX11Test, FormatsDerivedFromAnotherAreNotCopied) {
    // What Qt offers for one text and one image, and HTML beside them.
    const ForeignClipboardOwner::Targets offered = {{"image/bmp", QByteArray("BM")},
                                                    {"UTF8_STRING", QByteArray("Grüße")},
                                                    {"STRING", QByteArray("Gr\xfc\xdf"
                                                                          "e")},
                                                    {"TEXT", QByteArray("Grüße")},
                                                    {"COMPOUND_TEXT", QByteArray("x")},
                                                    {"text/plain", QByteArray("Grüße")},
                                                    {"text/plain;charset=utf-8", QByteArray("Grüße")},
                                                    {"image/png", kImageBytes},
                                                    {"image/jpeg", QByteArray("JFIF")},
                                                    {"application/x-qt-image", kImageBytes},
                                                    {"PIXMAP", QByteArray("1234")},
                                                    {"text/html", QByteArray("<b>Grüße</b>")}};
    std::optional<ForeignClipboardOwner> owner;
    afterForeignChange([&] {
        owner.emplace(offered);
        ASSERT_TRUE(owner->waitUntilOwning());
    });
    const ClipboardSnapshot expected = {ClipboardFormat{"text/plain", bytesOf("Grüße")},
                                        ClipboardFormat{"image/png", bytesOf(kImageBytes)},
                                        ClipboardFormat{"text/html", bytesOf("<b>Grüße</b>")}};
    EXPECT_EQ(readSnapshot(), expected);
    // Only the target list and the three kept targets are asked for; the derived ones are never
    // requested.
    EXPECT_EQ(owner->requests(), (std::vector<std::string>{"TARGETS", "UTF8_STRING", "image/png", "text/html"}));

    // Latin-1 text, where it is all there is, is kept as UTF-8.
    afterForeignChange([&] {
        // The literal is split because "e" is a hex digit and would otherwise extend the \xdf
        // escape.
        owner.emplace(ForeignClipboardOwner::Targets{{"STRING", QByteArray("Gr\xfc\xdf"
                                                                           "e")}});
        ASSERT_TRUE(owner->waitUntilOwning());
    });
    EXPECT_EQ(readSnapshot(), (ClipboardSnapshot{ClipboardFormat{"text/plain", bytesOf("Grüße")}}));
}

TEST_F(QtPasteboardX11Test, AnOwnerThatNeverAnswersOrTooMuchContentGivesNoSnapshotWithinTheLimits) {
    std::optional<ForeignClipboardOwner> owner;
    takenBy(owner, {{"UTF8_STRING", QByteArray("before")}}, ForeignClipboardOwner::Answers::never);
    QElapsedTimer clock;
    clock.start();
    // An owner that never answers yields nullopt, after no less than the 300 ms limit and well
    // before 2 seconds.
    EXPECT_EQ(readSnapshot({300ms, 1000}), std::nullopt);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 2000) << "the answer comes at the deadline";

    // Two formats of 600 bytes each, 1200 in all.
    const QByteArray sheet(600, 'x');
    afterForeignChange([&] {
        owner.emplace(
            ForeignClipboardOwner::Targets{{"UTF8_STRING", QByteArray(600, 't')}, {"application/x-sheet", sheet}});
        ASSERT_TRUE(owner->waitUntilOwning());
    });
    EXPECT_EQ(readSnapshot({5000ms, 1000}), std::nullopt) << "1200 bytes do not fit in 1000";
    // At exactly 1200 bytes both formats fit, so the snapshot holds two entries.
    EXPECT_EQ(readSnapshot({5000ms, 1200}).value_or(ClipboardSnapshot{}).size(), 2u);
}

TEST_F(QtPasteboardX11Test, TheTextIsReadAloneBesideTheEventLoopWithinTheLimits) {
    std::optional<ForeignClipboardOwner> owner;
    // The 2000-byte image alone is over the 1000-byte limit; only the text is read.
    takenBy(owner, {{"image/png", QByteArray(2000, 'i')}, {"UTF8_STRING", QByteArray("Grüße ✓")}});
    TextRead read = readString({5000ms, 1000});
    EXPECT_TRUE(read.answered) << "the image is not read, so it does not count against the limit";
    EXPECT_EQ(read.text, "Grüße ✓");

    takenBy(owner, {{"image/png", kImageBytes}});
    read = readString();
    EXPECT_TRUE(read.answered);
    // An image-only clipboard is answered with no text, not left unanswered.
    EXPECT_EQ(read.text, std::nullopt);

    takenBy(owner, {{"UTF8_STRING", QByteArray("before")}}, ForeignClipboardOwner::Answers::never);
    QElapsedTimer clock;
    clock.start();
    read = readString({300ms, 1000});
    // An owner that never answers leaves the read unanswered at the 300 ms deadline.
    EXPECT_FALSE(read.answered);
    EXPECT_LT(clock.elapsed(), 2000) << "the answer comes at the deadline";
}

TEST_F(QtPasteboardX11Test, ContentSentInPiecesIsKeptWholeWithinTheByteLimit) {
    // One MiB of content.
    QByteArray large(1 << 20, Qt::Uninitialized);
    // Fills the bytes with values from 0 to 250 in a repeating pattern, so a lost or misplaced
    // piece would show up.
    for (qsizetype i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7919) % 251);
    std::optional<ForeignClipboardOwner> owner;
    afterForeignChange([&] {
        // The third argument is 64 << 10, that is 65536 bytes, and the test's name has the content
        // sent in pieces.
        owner.emplace(ForeignClipboardOwner::Targets{{"application/x-large", large}},
                      ForeignClipboardOwner::Answers::always, 64 << 10);
        ASSERT_TRUE(owner->waitUntilOwning());
    });

    // The default 64 MiB limit takes the whole MiB, which must arrive intact.
    EXPECT_EQ(readSnapshot(), (ClipboardSnapshot{ClipboardFormat{"application/x-large", bytesOf(large)}}));
    // 512 << 10 is 524288 bytes, below the 1048576 announced, so the read gives up.
    EXPECT_EQ(readSnapshot({5000ms, std::size_t{512} << 10}), std::nullopt) << "1 MB announced, 512 KB allowed";
}

TEST_F(QtPasteboardX11Test, AnEmptyClipboardGivesAnEmptySnapshotWhichEmptiesItAgain) {
    // The clipboard SetUp cleared reads as an empty snapshot, not nullopt.
    EXPECT_EQ(readSnapshot(), ClipboardSnapshot{});
    ASSERT_TRUE(pasteboard.setString("rendered"));
    ASSERT_TRUE(reader.hasOwner());

    // Restoring the empty snapshot must leave the clipboard with no owner at all.
    ASSERT_TRUE(pasteboard.restore({}));

    EXPECT_TRUE(waitUntil([&] { return !reader.hasOwner(); }, 5s));
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

TEST_F(QtPasteboardX11Test, ChangeCountGrowsWithOurWritesAndAnotherApplicationsCopy) {
    const std::int64_t start = pasteboard.changeCount();
    ASSERT_TRUE(pasteboard.setString("ours"));
    const std::int64_t afterOurs = pasteboard.changeCount();
    // Our own write raises the count at once.
    EXPECT_GT(afterOurs, start);

    ForeignClipboardOwner owner({{"UTF8_STRING", QByteArray("theirs")}});
    ASSERT_TRUE(owner.waitUntilOwning());
    // Another application's copy reaches this process later, so the test polls for it.
    EXPECT_TRUE(waitUntil([&] { return pasteboard.changeCount() > afterOurs; }, 5s));
    EXPECT_EQ(pasteboard.string(), "theirs");
}

}  // namespace
}  // namespace quorvel
