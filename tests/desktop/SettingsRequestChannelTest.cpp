/*
 * Tests a local channel that asks a running program to open its settings over a Unix-domain stream
 * socket. SettingsRequestServer listens at a path and calls its callback for each valid request.
 * settingsRequest::send connects and reports whether it was answered, and
 * settingsRequest::socketPath chooses where the socket lives. Clients run on another thread
 * through std::async while the test thread waits, so the server can answer them. Each test uses a
 * socket inside its own temporary folder.
 */
#include "SettingsRequestChannel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <future>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/QtPolling.h"
#include "support/ScopedEnvironmentVariable.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

class SettingsRequestChannelTest : public ::testing::Test {
protected:
    // What a process sends to the socket, from another thread while this one serves it.
    template <typename Client>
    auto fromAnotherProcess(Client client) {
        // std::launch::async starts the client on its own thread right away.
        auto result = std::async(std::launch::async, client);
        EXPECT_TRUE(waitUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 5s));
        // Blocks if the client has not finished within the 5 seconds.
        return result.get();
    }
    // Writes raw bytes to the socket and answers what came back before it was closed.
    std::string sendRaw(const std::string& bytes) {
        // bytes is copied into the lambda because it runs on the other thread.
        return fromAnotherProcess([this, bytes] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, socket.c_str());
            std::string answer;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                (void)::write(fd, bytes.data(), bytes.size());
                ::shutdown(fd, SHUT_WR);
                char buffer[64];
                for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, count);
            }
            ::close(fd);
            return answer;
        });
    }

    QTemporaryDir folder;
    // Declared after folder, so the temporary folder exists before this path is built from it.
    std::filesystem::path socket = std::filesystem::path(folder.path().toStdString()) / "instance.socket";
    int requests = 0;
};

TEST_F(SettingsRequestChannelTest, ARequestOpensTheSettingsOnceAndIsAnswered) {
    SettingsRequestServer server(socket, [this] { ++requests; });
    ASSERT_TRUE(server.isListening()) << server.error();
    EXPECT_TRUE(fromAnotherProcess([this] { return settingsRequest::send(socket, 2s); }));
    EXPECT_TRUE(waitUntil([&] { return requests == 1; }, 2s));
    // A second request is answered too: the server keeps listening after the first.
    EXPECT_TRUE(fromAnotherProcess([this] { return settingsRequest::send(socket, 2s); }));
    EXPECT_TRUE(waitUntil([&] { return requests == 2; }, 2s));

    struct stat info{};
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    // 077 masks the group and other permission bits; all zero means only the owner may connect.
    EXPECT_EQ(info.st_mode & 077, 0u) << "only the user may connect";
}

TEST_F(SettingsRequestChannelTest, AnythingElseIsRefusedUnanswered) {
    SettingsRequestServer server(socket, [this] { ++requests; });
    for (const std::string& bytes :
         {std::string("open-settings"), std::string("open-settings\nquit\n"), std::string("quit\n"),
          std::string(4096, 'x')}) {
        SCOPED_TRACE(bytes.substr(0, 20));
        EXPECT_EQ(sendRaw(bytes), "");
    }
    // Gives the server a chance to run any callback before the count is checked.
    pumpEvents();
    EXPECT_EQ(requests, 0);
}

TEST_F(SettingsRequestChannelTest, ASocketLeftByAnEndedProgramIsTakenOverAndNoServerMeansNoAnswer) {
    EXPECT_FALSE(settingsRequest::send(socket, 200ms));
    { SettingsRequestServer ended(socket, [] {}); }
    // A crash leaves the file behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    // Binding creates the socket file; closing it without listening leaves a file nobody answers.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // A file with no listener answers nothing, so send returns false.
    EXPECT_FALSE(settingsRequest::send(socket, 200ms));

    // The new server takes over the stale file.
    SettingsRequestServer server(socket, [this] { ++requests; });
    ASSERT_TRUE(server.isListening()) << server.error();
    EXPECT_TRUE(fromAnotherProcess([this] { return settingsRequest::send(socket, 2s); }));
}

TEST_F(SettingsRequestChannelTest, TheSocketLiesInAPrivateRuntimeFolderElseInTheConfiguration) {
    QTemporaryDir runtime;
    const std::string runtimePath = runtime.path().toStdString();
    const std::filesystem::path configuration = "/home/someone/.config/quorvel";
    // A runtime folder only the owner can enter (0700) is used; one others can read (0755) is not.
    for (const auto& [mode, inRuntime] : {std::pair{0700, true}, std::pair{0755, false}}) {
        SCOPED_TRACE(mode);
        ::chmod(runtimePath.c_str(), mode);
        const ScopedEnvironmentVariable variable("XDG_RUNTIME_DIR", runtimePath);
        const auto path = settingsRequest::socketPath(configuration);
        EXPECT_EQ(path.parent_path() == runtimePath, inRuntime);
        EXPECT_EQ(path.parent_path() == configuration, !inRuntime);
    }
    const ScopedEnvironmentVariable unset("XDG_RUNTIME_DIR", std::nullopt);
    // Unset or relative, the variable is ignored and the socket goes in the configuration folder.
    EXPECT_EQ(settingsRequest::socketPath(configuration), configuration / "instance.socket");
    const ScopedEnvironmentVariable relative("XDG_RUNTIME_DIR", "run/user");
    EXPECT_EQ(settingsRequest::socketPath(configuration), configuration / "instance.socket");
}

}  // namespace
}  // namespace quorvel
