#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/Pasteboard.h"

namespace quorvel {

// An in-memory clipboard. The test decides when another application fetches our
// text (fetch()), how a snapshot answers, and may make writes fail.
class FakePasteboard final : public Pasteboard {
public:
    static constexpr const char* kTextType = "text/plain;charset=utf-8";

    explicit FakePasteboard(MainLoop& loop) : loop_(loop) {}

    std::optional<std::string> string() const override;
    bool setString(const std::string& text) override;
    std::int64_t changeCount() const override { return changeCount_; }
    void readSnapshot(SnapshotLimits limits, SnapshotDone done) override;
    void readString(SnapshotLimits limits, TextDone done) override;
    bool restore(const ClipboardSnapshot& snapshot) override;
    void countFetchesFromNow() override { counting_ = true; }
    bool wasFetched() const override { return fetched_; }

    // Every format the clipboard holds now.
    const ClipboardSnapshot& content() const { return content_; }
    // Another application copies something (does not count as a fetch of ours).
    void setByOtherApplication(ClipboardSnapshot content);
    void setTextByOtherApplication(const std::string& text);
    // Another application reads the clipboard, as a paste target or a history tool does.
    void fetch() { fetched_ = counting_; }

    // How a snapshot or text read answers: with the content it was asked for, after this
    // delay; never when none (an owner that does not answer); with nothing when
    // `snapshotIncomplete`. Both kinds of read are recorded in `snapshotRequests`.
    std::optional<Milliseconds> snapshotDelay = Milliseconds(0);
    bool snapshotIncomplete = false;
    std::vector<SnapshotLimits> snapshotRequests;

    bool failWrites = false;
    int writeCount = 0;

private:
    void contentChanged();

    MainLoop& loop_;
    ClipboardSnapshot content_;
    std::int64_t changeCount_ = 0;
    bool counting_ = false;
    bool fetched_ = false;
    std::vector<TimerHandle> pendingSnapshots_;
};

}  // namespace quorvel
