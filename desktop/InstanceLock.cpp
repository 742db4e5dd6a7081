#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ConfigurationFolder.h"

namespace quorvel {

InstanceLock::InstanceLock(const std::filesystem::path& configurationFolder) {
    // A lock needs no write access: the lock file opens read-only, and a read-only folder
    // without one is locked itself, so that nothing is written into it.
    const std::filesystem::path file = configurationFolder / fileName;
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && !isMarkedReadOnly(configurationFolder)) {
        fd_ = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    }
    if (fd_ < 0) fd_ = ::open(configurationFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::acquired;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::heldElsewhere;
    } else {
        error_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace quorvel
