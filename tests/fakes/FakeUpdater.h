#pragma once

#include <functional>
#include <thread>

#include "platform/Updater.h"

namespace quorvel {

// An updater whose answers the test gives, each from a thread of its own, as a real
// update framework may.
class FakeUpdater final : public Updater {
public:
    void setDelegate(UpdaterDelegate* delegate) override { delegate_ = delegate; }
    void checkForUpdates() override { ++checkCount; }

    int checkCount = 0;

    // Calls the delegate on another thread and waits until that call has returned.
    void answer(const std::function<void(UpdaterDelegate&)>& call) {
        std::thread([&] {
            if (delegate_) call(*delegate_);
        }).join();
    }
    void findUpdate(const UpdateItem& item) {
        answer([&](UpdaterDelegate& delegate) {
            delegate.updaterDidFindValidUpdate(item);
            delegate.updaterDidFinishUpdateCycle(std::nullopt);
        });
    }
    void findNothing() {
        answer([](UpdaterDelegate& delegate) {
            delegate.updaterDidNotFindUpdate();
            delegate.updaterDidFinishUpdateCycle(
                UpdaterError{UpdaterError::kUpdaterDomain, UpdaterError::kNoUpdateFoundCode, "No update found"});
        });
    }
    void fail(const std::string& description) {
        answer([&](UpdaterDelegate& delegate) {
            delegate.updaterDidFinishUpdateCycle(UpdaterError{"network", -1009, description});
        });
    }

private:
    UpdaterDelegate* delegate_ = nullptr;
};

}  // namespace quorvel
