#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace quorvel {

// Turns SIGINT, SIGTERM and SIGHUP into a call on the Qt event loop (through a self-pipe),
// so the program can shut down in order instead of dying mid-write.
class UnixSignalWatcher final : public QObject {
public:
    explicit UnixSignalWatcher(std::function<void(int signal)> onSignal);
    ~UnixSignalWatcher() override;

private:
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorvel
