#pragma once

#include <optional>
#include <string>

#include "platform/Pasteboard.h"

namespace quorvel {

// An in-memory clipboard. The test decides when another application fetches our
// text (fetch()) and may make writes fail.
class FakePasteboard final : public Pasteboard {
public:
    static constexpr const char* kTextType = "text/plain;charset=utf-8";

    std::optional<std::string> string() const override;
    bool setString(const std::string& text) override;
    std::int64_t changeCount() const override { return changeCount_; }
    ClipboardSnapshot snapshot() const override { return content_; }
    bool restore(const ClipboardSnapshot& snapshot) override;
    bool wasFetchedSinceSet() const override { return fetched_; }

    // Another application copies something (does not count as a fetch of ours).
    void setByOtherApplication(ClipboardSnapshot content);
    void setTextByOtherApplication(const std::string& text);
    // Another application reads the clipboard, as a paste target does.
    void fetch() { fetched_ = true; }

    bool failWrites = false;
    int writeCount = 0;

private:
    ClipboardSnapshot content_;
    std::int64_t changeCount_ = 0;
    bool fetched_ = false;
};

}  // namespace quorvel
