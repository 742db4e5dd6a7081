#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

    bool isCapturing() const { return current_ && *current_; }
    void press(std::uint16_t keyCode) { deliver({CapturedKey::Kind::down, keyCode}); }
    void release(std::uint16_t keyCode) { deliver({CapturedKey::Kind::up, keyCode}); }

private:
    void deliver(const CapturedKey& key) {
        if (!isCapturing()) return;
        const Handler handler = *current_;
        handler(key);
    }

    std::shared_ptr<Handler> current_;
};

}  // namespace quorvel
