#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "files/RetryDelay.h"
#include "platform/MainLoop.h"
#include "platform/SharedFileSave.h"

namespace quorvel {

// The one rule for a save of a shared file that was not carried out, whatever stopped it
// (the file or its folder read-only, a file that cannot be read or replaced, another
// program's version left to its writer, a failed write): the changes stay pending and the
// save is tried again, a second later and ever less often after (RetryDelay), until it is
// carried out. The tries are quiet: what stopped a save is the caller's to say, once (see
// SaveNotices), never at each try.
class SaveRetry {
public:
    SaveRetry(MainLoop& loop, std::function<void()> save) : loop_(loop), save_(std::move(save)) {}

    // Takes how a save ended: the wait before it is tried again, or none when it was
    // carried out (no try waits, and the next wait is a second again) or superseded (a
    // later save decides).
    std::optional<Milliseconds> ended(FileSaveOutcome::State state) {
        using State = FileSaveOutcome::State;
        switch (state) {
            case State::written:
            case State::merged:
                timer_.cancel();
                delay_.reset();
                return std::nullopt;
            case State::superseded: return std::nullopt;
            case State::waitForWriter:
            case State::refused:
            case State::readOnly:
            case State::failed: break;
        }
        const Milliseconds delay = delay_.next();
        timer_ = loop_.postAfter(delay, [this] { save_(); });
        return delay;
    }
    // A try is waiting.
    bool isPending() const { return timer_.isActive(); }
    // The save is carried out otherwise: the waiting try is dropped.
    void cancel() { timer_.cancel(); }

private:
    MainLoop& loop_;
    std::function<void()> save_;
    RetryDelay delay_;
    TimerHandle timer_;
};

}  // namespace quorvel
