#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <thread>

#include "ClipboardFormats.h"
#include "platform/Pasteboard.h"

namespace quorvel {

// The clipboard through QClipboard: on X11 the CLIPBOARD selection, which the owner
// serves on request. That is what lets us notice when another application fetches
// the text we set: Qt asks our QMimeData for the bytes when a request arrives.
// Another application's content is read on a thread with an X connection of its own,
// never through QClipboard, whose reads block the event loop for seconds when the
// owner does not answer.
class QtPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT

public:
    // Offered with the text of setString(): clipboard-history tools keep such content
    // out of their history.
    static constexpr const char* kPasswordManagerHint = "x-kde-passwordManagerHint";

    QtPasteboard();
    ~QtPasteboard() override;

    std::optional<std::string> string() const override;
    bool setString(const std::string& text) override;
    std::int64_t changeCount() const override { return changeCount_; }
    void readSnapshot(SnapshotLimits limits, SnapshotDone done) override;
    void readString(SnapshotLimits limits, TextDone done) override;
    bool restore(const ClipboardSnapshot& snapshot) override;
    void countFetchesFromNow() override;
    bool wasFetched() const override;

    // At exit: when we own the clipboard and a clipboard manager runs, hands the content
    // over to it (the freedesktop SAVE_TARGETS request) and waits for it, at most `limit`,
    // serving its reads meanwhile. Answers whether the manager took it.
    bool handOverToClipboardManager(std::chrono::milliseconds limit);

private:
    class ObservedText;
    struct FetchState;

    ClipboardSnapshot localSnapshot() const;
    // Reads another application's content on the reader thread; `done` runs on the main thread.
    void readBeside(SnapshotLimits limits, ClipboardContents contents, SnapshotDone done);
    // Where Qt copies the content when it is set: nobody to wait for, `done` runs on the next turn.
    template <typename Result>
    void answerLater(std::function<void(Result)> done, Result result);

    std::int64_t changeCount_ = 0;
    // Shared with the QMimeData of our last setString(), which Qt owns and deletes.
    std::shared_ptr<FetchState> fetchState_;
    std::thread reader_;
};

}  // namespace quorvel
