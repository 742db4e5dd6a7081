#pragma once

#include <QLocalServer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace quorvel {

// How a second `quorvel` reaches the one already running with the same configuration:
// a local socket that only this user can reach, which takes one request, to open the
// settings window, and nothing else.
namespace settingsRequest {

// Where the socket lies: in $XDG_RUNTIME_DIR when it is a folder of this user's that
// nobody else may enter, else in the configuration folder.
std::filesystem::path socketPath(const std::filesystem::path& configurationFolder);

// Asks the program listening at `socket` to open its settings window; true once it
// said it did. Needs no Qt application object.
bool send(const std::filesystem::path& socket, std::chrono::milliseconds timeout);

}  // namespace settingsRequest

// The running program's end: listens while it lives and calls `onRequest` on the main
// thread for every well-formed request of a process of the same user.
class SettingsRequestServer {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{2000};

    SettingsRequestServer(const std::filesystem::path& socket, std::function<void()> onRequest);
    ~SettingsRequestServer();
    SettingsRequestServer(const SettingsRequestServer&) = delete;
    SettingsRequestServer& operator=(const SettingsRequestServer&) = delete;

    bool isListening() const { return server_.isListening(); }
    // Why it does not listen.
    std::string error() const { return server_.errorString().toStdString(); }

private:
    void serve(QLocalSocket* connection);

    QLocalServer server_;
    std::function<void()> onRequest_;
};

}  // namespace quorvel
