#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/KeyboardShortcut.h"
#include "platform/KeyCapture.h"

namespace quorvel {

// A key capture driven by the test: it refuses on demand, and the test types into it.
// Keys reach the handler only while the capture runs, as with a real keyboard grab.
class FakeKeyCapture final : public KeyCapture {
public:
    Started start(Handler handler) override {
        ++startCount;
        if (!refusal.empty()) return {Connection(), refusal};
        // The capture before, if any, ends: its connection no longer reaches this one.
        current_ = std::make_shared<Handler>(std::move(handler));
        return {Connection([running = std::weak_ptr<Handler>(current_)] {
                    if (auto handler = running.lock()) *handler = nullptr;
                }),
                ""};
    }

    // Refuses every start while not empty, with this reason.
    std::string refusal;
    int startCount = 0;

    // The modifier each key sets in the keyboard map in use: a PC keyboard's unless the test
    // moves one, as ctrl:swapcaps makes Caps Lock Ctrl.
    std::map<std::uint16_t, std::uint64_t> modifierKeys = {
        {54, kCommandModifier}, {55, kCommandModifier}, {56, kShiftModifier},   {60, kShiftModifier},
        {58, kOptionModifier},  {61, kOptionModifier},  {59, kControlModifier}, {62, kControlModifier},
    };

    bool isCapturing() const { return current_ && *current_; }
    void press(std::uint16_t keyCode) { deliver({CapturedKey::Kind::down, keyCode, modifierOf(keyCode)}); }
    void release(std::uint16_t keyCode) { deliver({CapturedKey::Kind::up, keyCode, modifierOf(keyCode)}); }

private:
    std::uint64_t modifierOf(std::uint16_t keyCode) const {
        const auto found = modifierKeys.find(keyCode);
        return found == modifierKeys.end() ? 0 : found->second;
    }

    void deliver(const CapturedKey& key) {
        if (!isCapturing()) return;
        const Handler handler = *current_;
        handler(key);
    }

    std::shared_ptr<Handler> current_;
};

}  // namespace quorvel
