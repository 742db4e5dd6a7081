/*
 * Implements both ends of a one-request local socket between two processes of the same user. The
 * client side, send, uses raw POSIX calls. It connects, checks that the peer's uid is ours, writes
 * the fixed request and reads until the fixed answer arrives or a single deadline passes. The
 * server side wraps a QLocalServer: each connection from the same uid gets a timeout, must deliver
 * exactly the request bytes, is answered and disconnected, and only then triggers the callback.
 */
#include "SettingsRequestChannel.h"

#include <QLocalSocket>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr std::string_view kRequest = "open-settings\n";
constexpr std::string_view kAnswer = "ok\n";

// A stable name for a folder (FNV-1a), the same in every build.
std::string folderDigest(const std::filesystem::path& folder) {
    // Hashes the bytes of the folder's path string, so instances using the same configuration
    // folder compute the same socket name. The 64-bit result is printed as 16 hex digits, and the
    // buffer adds one byte for the terminator.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : folder.string()) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// A null or relative path, a missing path or non-folder, another owner, or any group or other
// permission bit each make it false, so socketPath falls back to the configuration folder.
bool isPrivateFolder(const char* path) {
    struct stat info{};
    return path && path[0] == '/' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

// The other end runs as this user.
bool isSameUser(int socket) {
    struct ucred credentials{};
    socklen_t length = sizeof credentials;
    // If the credentials cannot be read, the peer counts as a different user.
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

// Waits for the socket to become ready for `events`; false when the time ran out.
bool waitFor(int socket, short events, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The remaining time is recomputed on each call, so repeated waits share one deadline. Only a
    // return of 1 means ready; 0 is a timeout and -1 an error.
    if (left.count() <= 0) return false;
    pollfd descriptor{socket, events, 0};
    return ::poll(&descriptor, 1, static_cast<int>(left.count())) == 1;
}

}  // namespace

std::filesystem::path settingsRequest::socketPath(const std::filesystem::path& configurationFolder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime)) {
        return std::filesystem::path(runtime) / ("quorvel-" + folderDigest(configurationFolder) + ".socket");
    }
    return configurationFolder / "instance.socket";
}

bool settingsRequest::send(const std::filesystem::path& socket, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, so a path that is too long fails here
    // instead of being truncated.
    if (socket.string().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, socket.c_str());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    // Short-circuit order: the request is written only after connecting and after the peer's uid
    // has been checked.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && isSameUser(fd) &&
        ::write(fd, kRequest.data(), kRequest.size()) == static_cast<ssize_t>(kRequest.size())) {
        std::string answer;
        char buffer[16];
        // Reads stop once at least as many bytes as the answer have arrived, when the peer closes
        // or errors, or at the deadline. Any extra bytes make the comparison below fail.
        while (answer.size() < kAnswer.size() && waitFor(fd, POLLIN, deadline)) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(count));
        }
        answered = answer == kAnswer;
    }
    ::close(fd);
    return answered;
}

SettingsRequestServer::SettingsRequestServer(const std::filesystem::path& socket, std::function<void()> onRequest)
    : onRequest_(std::move(onRequest)) {
    // UserAccessOption restricts access to the socket file to this user.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.setMaxPendingConnections(4);
    const QString name = QString::fromStdString(socket.string());
    // The instance lock is ours, so a socket left there belongs to a program that has ended.
    QLocalServer::removeServer(name);
    server_.listen(name);
    // Drains every pending connection, since one signal may stand for several.
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
        while (QLocalSocket* connection = server_.nextPendingConnection()) serve(connection);
    });
}

SettingsRequestServer::~SettingsRequestServer() { server_.close(); }

void SettingsRequestServer::serve(QLocalSocket* connection) {
    QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    if (!isSameUser(static_cast<int>(connection->socketDescriptor()))) {
        connection->abort();
        return;
    }
    // A peer that never finishes its request is dropped.
    QTimer::singleShot(kRequestTimeout, connection, [connection] { connection->abort(); });
    QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, connection] {
        // A partial request returns and waits for the next readyRead.
        if (connection->bytesAvailable() < static_cast<qint64>(kRequest.size())) return;
        const QByteArray received = connection->read(static_cast<qint64>(kRequest.size()));
        const bool wellFormed = received == QByteArray(kRequest.data(), static_cast<qsizetype>(kRequest.size())) &&
                                connection->bytesAvailable() == 0;
        if (wellFormed) connection->write(kAnswer.data(), static_cast<qint64>(kAnswer.size()));
        connection->disconnectFromServer();
        // The callback runs after the answer is queued and the disconnect has been requested.
        if (wellFormed) onRequest_();
    });
}

}  // namespace quorvel
