/*
 * Carries SIGINT, SIGTERM and SIGHUP from a signal handler to the Qt event loop through a socket
 * pair. The handler writes the signal number as one byte to one end. A QSocketNotifier on the
 * other end reads that byte and calls the callback.
 */
#include "UnixSignalWatcher.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace quorvel {

namespace {

// SIGHUP comes when the terminal or the session that started the program ends.
constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Kept at file level because the handler gets no context and needs to reach the write end; -1
// marks an end that is not open.
int signalPipe[2] = {-1, -1};

void forwardSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The handler only writes. The write end is non-blocking, so a full buffer drops the byte
    // instead of stalling the handler.
    [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

UnixSignalWatcher::UnixSignalWatcher(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    // If the pair cannot be made, no notifier or handler is installed and the signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(signalPipe[0], &byte, 1) == 1) onSignal_(byte);
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, a system call the signal interrupts resumes instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : kWatchedSignals) ::sigaction(signal, &action, nullptr);
}

UnixSignalWatcher::~UnixSignalWatcher() {
    // Default handling is restored first, so no handler writes to an end that is about to be
    // closed.
    for (const int signal : kWatchedSignals) ::signal(signal, SIG_DFL);
    notifier_.reset();
    for (int& fd : signalPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace quorvel
