/*
 * Holds the clipboard as a list of formats; our writes and other applications' copies all pass
 * through contentChanged, which raises the change count and clears the fetch tracking. So a fetch
 * counts only after countFetchesFromNow was called since the latest change. Snapshot and text
 * reads answer later through the main loop.
 */
#include "fakes/FakePasteboard.h"

namespace quorvel {

std::optional<std::string> FakePasteboard::string() const {
    for (const ClipboardFormat& format : content_) {
        // The first text format wins; its bytes become the string as they are.
        if (format.mimeType == kTextType) return std::string(format.data.begin(), format.data.end());
    }
    return std::nullopt;
}

bool FakePasteboard::setString(const std::string& text) {
    ++writeCount;
    // A failed write still counts but leaves the content and the change count as they were.
    if (failWrites) return false;
    // Replaces every format held with the single text one.
    content_ = {ClipboardFormat{kTextType, std::vector<std::uint8_t>(text.begin(), text.end())}};
    contentChanged();
    return true;
}

void FakePasteboard::readSnapshot(SnapshotLimits limits, SnapshotDone done) {
    snapshotRequests.push_back(limits);
    // Without a delay the request is recorded but `done` is never called.
    if (!snapshotDelay) return;
    std::optional<ClipboardSnapshot> snapshot;
    // Content is captured at the request, so a change before the answer does not show in it.
    if (!snapshotIncomplete) snapshot = content_;
    pendingSnapshots_.push_back(
        loop_.postAfter(*snapshotDelay, [done = std::move(done), snapshot] { done(snapshot); }));
}

void FakePasteboard::readString(SnapshotLimits limits, TextDone done) {
    snapshotRequests.push_back(limits);
    if (!snapshotDelay) return;
    TextRead read;
    if (!snapshotIncomplete) read = TextRead{true, string()};
    pendingSnapshots_.push_back(loop_.postAfter(*snapshotDelay, [done = std::move(done), read] { done(read); }));
}

bool FakePasteboard::restore(const ClipboardSnapshot& snapshot) {
    ++writeCount;
    if (failWrites) return false;
    content_ = snapshot;
    contentChanged();
    return true;
}

void FakePasteboard::setByOtherApplication(ClipboardSnapshot content) {
    content_ = std::move(content);
    contentChanged();
}

void FakePasteboard::setTextByOtherApplication(const std::string& text) {
    setByOtherApplication({ClipboardFormat{kTextType, std::vector<std::uint8_t>(text.begin(), text.end())}});
}

void FakePasteboard::contentChanged() {
    ++changeCount_;
    // A fetch after any change records nothing until countFetchesFromNow is called again.
    counting_ = false;
    fetched_ = false;
}

}  // namespace quorvel
