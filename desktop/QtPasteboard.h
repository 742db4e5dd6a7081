#pragma once

#include <QObject>
#include <memory>

#include "platform/Pasteboard.h"

namespace quorvel {

// The clipboard through QClipboard: on X11 the CLIPBOARD selection, which the owner
// serves on request. That is what lets us notice when another application fetches
// the text we set: Qt asks our QMimeData for the bytes when a request arrives.
class QtPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT

public:
    QtPasteboard();
    ~QtPasteboard() override;

    std::optional<std::string> string() const override;
    bool setString(const std::string& text) override;
    std::int64_t changeCount() const override { return changeCount_; }
    ClipboardSnapshot snapshot() const override;
    bool restore(const ClipboardSnapshot& snapshot) override;
    bool wasFetchedSinceSet() const override;

private:
    class ObservedText;
    struct FetchState;

    std::int64_t changeCount_ = 0;
    // Shared with the QMimeData of our last setString(), which Qt owns and deletes.
    std::shared_ptr<FetchState> fetchState_;
};

}  // namespace quorvel
