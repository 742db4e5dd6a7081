#include "fakes/FakePasteboard.h"

namespace quorvel {

std::optional<std::string> FakePasteboard::string() const {
    for (const ClipboardFormat& format : content_) {
        if (format.mimeType == kTextType) return std::string(format.data.begin(), format.data.end());
    }
    return std::nullopt;
}

bool FakePasteboard::setString(const std::string& text) {
    ++writeCount;
    if (failWrites) return false;
    content_ = {ClipboardFormat{kTextType, std::vector<std::uint8_t>(text.begin(), text.end())}};
    ++changeCount_;
    fetched_ = false;
    return true;
}

bool FakePasteboard::restore(const ClipboardSnapshot& snapshot) {
    ++writeCount;
    if (failWrites) return false;
    content_ = snapshot;
    ++changeCount_;
    fetched_ = false;
    return true;
}

void FakePasteboard::setByOtherApplication(ClipboardSnapshot content) {
    content_ = std::move(content);
    ++changeCount_;
    fetched_ = false;
}

void FakePasteboard::setTextByOtherApplication(const std::string& text) {
    setByOtherApplication({ClipboardFormat{kTextType, std::vector<std::uint8_t>(text.begin(), text.end())}});
}

}  // namespace quorvel
