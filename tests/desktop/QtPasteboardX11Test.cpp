#include <gtest/gtest.h>

#include <QByteArray>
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

std::vector<std::uint8_t> bytesOf(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

// Not a valid image, but bytes no text conversion survives: a zero, a lone 0xFF, CR LF.
const QByteArray kImageBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452ff00fe0d0a00");

class QtPasteboardX11Test : public testing::Test {
protected:
    void SetUp() override {
        afterForeignChange([&] { reader.clear(); });
    }

    // Runs a change of the clipboard by another client and waits until this process
    // has heard of it. Qt takes the clipboard with the time of the last server event
    // it has seen; the server refuses a time older than the last change.
    void afterForeignChange(const std::function<void()>& change) {
        const std::int64_t before = pasteboard.changeCount();
        change();
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }, 5s));
    }

    QtPasteboard pasteboard;
    ForeignClipboardReader reader;
};

TEST_F(QtPasteboardX11Test, ReadsTheTextAnotherApplicationCopied) {
    ForeignClipboardOwner owner({{"UTF8_STRING", QByteArray("Grüße ✓")}});
    ASSERT_TRUE(owner.waitUntilOwning());

    EXPECT_EQ(pasteboard.string(), "Grüße ✓");
}

TEST_F(QtPasteboardX11Test, HasNoTextWhenTheClipboardHoldsOnlyAnImage) {
    ForeignClipboardOwner owner({{"image/png", kImageBytes}});
    ASSERT_TRUE(owner.waitUntilOwning());

    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

TEST_F(QtPasteboardX11Test, NoticesWhenAnotherApplicationFetchesOurText) {
    ASSERT_TRUE(pasteboard.setString("Rendered prompt ✓"));
    EXPECT_FALSE(pasteboard.wasFetchedSinceSet());
    // Our own reads are no fetch.
    EXPECT_EQ(pasteboard.string(), "Rendered prompt ✓");
    EXPECT_EQ(pasteboard.snapshot().size(), 1u);
    EXPECT_FALSE(pasteboard.wasFetchedSinceSet());

    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray("Rendered prompt ✓"));
    EXPECT_TRUE(pasteboard.wasFetchedSinceSet());

    ASSERT_TRUE(pasteboard.setString("Next"));
    EXPECT_FALSE(pasteboard.wasFetchedSinceSet());
}

TEST_F(QtPasteboardX11Test, SnapshotAndRestoreKeepEveryFormatByteForByte) {
    const QByteArray custom("{\"cells\":[1,2]}\0tail", 20);
    ClipboardSnapshot snapshot;
    std::optional<ForeignClipboardOwner> owner;
    afterForeignChange([&] {
        owner.emplace(ForeignClipboardOwner::Targets{
            {"UTF8_STRING", QByteArray("before")}, {"image/png", kImageBytes}, {"application/x-sheet", custom}});
        ASSERT_TRUE(owner->waitUntilOwning());
    });
    snapshot = pasteboard.snapshot();
    const ClipboardSnapshot expected = {ClipboardFormat{"text/plain", bytesOf("before")},
                                        ClipboardFormat{"image/png", bytesOf(kImageBytes)},
                                        ClipboardFormat{"application/x-sheet", bytesOf(custom)}};
    EXPECT_EQ(snapshot, expected);

    ASSERT_TRUE(pasteboard.setString("rendered"));
    EXPECT_TRUE(waitUntil([&] { return owner->lostOwnership(); }, 5s));
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray("rendered"));
    ASSERT_TRUE(pasteboard.restore(snapshot));

    EXPECT_EQ(reader.read("image/png"), kImageBytes);
    EXPECT_EQ(reader.read("application/x-sheet"), custom);
    EXPECT_EQ(reader.read("UTF8_STRING"), QByteArray("before"));
    EXPECT_EQ(pasteboard.string(), "before");
}

TEST_F(QtPasteboardX11Test, AnEmptyClipboardGivesAnEmptySnapshotWhichEmptiesItAgain) {
    EXPECT_TRUE(pasteboard.snapshot().empty());
    ASSERT_TRUE(pasteboard.setString("rendered"));
    ASSERT_TRUE(reader.hasOwner());

    ASSERT_TRUE(pasteboard.restore({}));

    EXPECT_TRUE(waitUntil([&] { return !reader.hasOwner(); }, 5s));
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

TEST_F(QtPasteboardX11Test, ChangeCountGrowsWithOurWritesAndAnotherApplicationsCopy) {
    const std::int64_t start = pasteboard.changeCount();
    ASSERT_TRUE(pasteboard.setString("ours"));
    const std::int64_t afterOurs = pasteboard.changeCount();
    EXPECT_GT(afterOurs, start);

    ForeignClipboardOwner owner({{"UTF8_STRING", QByteArray("theirs")}});
    ASSERT_TRUE(owner.waitUntilOwning());
    EXPECT_TRUE(waitUntil([&] { return pasteboard.changeCount() > afterOurs; }, 5s));
    EXPECT_EQ(pasteboard.string(), "theirs");
}

}  // namespace
}  // namespace quorvel
