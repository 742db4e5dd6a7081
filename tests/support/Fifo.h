#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace quorvel {

// A FIFO made in place of a file, for code that must never wait on one. A reader that
// opens it for a blocking read waits for a writer for ever: should one still wait after a
// while, a writer comes and goes to end the wait (the reader then reads nothing), and
// releasedAReader() says so, so that the test fails instead of hanging.
class Fifo {
public:
    explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
        watchdog_ = std::thread([this] { releaseStuckReaders(); });
    }
    ~Fifo() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
        watchdog_.join();
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool releasedAReader() const { return released_; }
    // Whether a FIFO is still there, not replaced by a file.
    bool isStillThere() const {
        struct stat info {};
        return ::lstat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

private:
    void releaseStuckReaders() {
        std::unique_lock lock(mutex_);
        while (!finished_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) {
            // Opening for writing without waiting succeeds only while a reader has it open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            ::close(fd);
            released_ = true;
        }
    }

    std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::atomic<bool> released_ = false;
    std::thread watchdog_;
};

}  // namespace quorvel
