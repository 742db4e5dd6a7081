#pragma once

#include <filesystem>
#include <string>

namespace quorvel {

// One Quorvel per configuration folder: an exclusive lock (flock) on the file
// "instance.lock" in the folder, held while the object lives. The system releases it
// when the process ends, however it ends, so a crash leaves no stale lock behind.
class InstanceLock {
public:
    enum class State {
        acquired,
        // Another process holds the lock: a Quorvel already runs with this configuration.
        heldElsewhere,
        failed,
    };

    explicit InstanceLock(const std::filesystem::path& configurationFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    // What went wrong, when the state is failed.
    const std::string& error() const { return error_; }

    static constexpr const char* fileName = "instance.lock";

private:
    int fd_ = -1;
    State state_ = State::failed;
    std::string error_;
};

}  // namespace quorvel
