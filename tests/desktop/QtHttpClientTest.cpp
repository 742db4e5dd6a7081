/*
 * Tests QtHttpClient GET requests against a local server. Any HTTP status, error codes included,
 * comes back as a status with no transport error; no listening server or no reply before the
 * transfer timeout comes back as a transport error with no status. The body is returned byte for
 * byte, and a redirect to another origin is not followed.
 */
#include <gtest/gtest.h>

#include <optional>

#include "LocalHttpServer.h"
#include "QtHttpClient.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Turns the callback into a return value, waiting up to 10 seconds; a nullopt result means the
// callback never ran in time.
std::optional<HttpResult> get(QtHttpClient& client, const std::string& url) {
    std::optional<HttpResult> result;
    client.get(url, [&](HttpResult each) { result = std::move(each); });
    waitUntil([&] { return result.has_value(); }, 10s);
    return result;
}

TEST(QtHttpClientTest, AnyHttpStatusIsAnAnswer) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    QtHttpClient client;
    // Error statuses such as 404 and 503 still count as answers, not transport errors.
    for (const int status : {200, 204, 404, 503}) {
        server.status = status;
        const auto result = get(client, server.address() + "/health");
        ASSERT_TRUE(result.has_value()) << status;
        EXPECT_EQ(result->statusCode, status);
        // The streamed message is built only on failure, when the optional does hold a value, so
        // the dereference is valid there.
        EXPECT_FALSE(result->transportError.has_value()) << *result->transportError;
    }
    // One request per status, four in all.
    ASSERT_EQ(server.requests.size(), 4u);
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[0].path, "/health");
}

TEST(QtHttpClientTest, TheBodyComesBackByteForByte) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // The explicit length of 21 keeps the zero byte and the 0xFF after it, which a plain C-string
    // constructor would cut off at the zero.
    const std::string body = std::string("{\"version\": \"1.0\"}\n\0\xff", 21);
    server.bodies["/feed.json"] = body;
    QtHttpClient client;
    const auto result = get(client, server.address() + "/feed.json");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->body, body);
}

TEST(QtHttpClientTest, NoServerIsATransportError) {
    std::string address;
    {
        LocalHttpServer closed;
        address = closed.address();
    }
    QtHttpClient client;
    const auto result = get(client, address + "/health");
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->statusCode.has_value());
    ASSERT_TRUE(result->transportError.has_value());
    EXPECT_FALSE(result->transportError->empty());
}

TEST(QtHttpClientTest, RedirectToAnotherOriginIsNotFollowed) {
    LocalHttpServer server;
    LocalHttpServer elsewhere;
    ASSERT_TRUE(server.isListening() && elsewhere.isListening());
    server.status = 302;
    server.location = elsewhere.address() + "/health";
    QtHttpClient client;
    const auto result = get(client, server.address() + "/health");
    ASSERT_TRUE(result.has_value());
    // Only the redirecting server is asked; its 302 response is what comes back.
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_TRUE(elsewhere.requests.empty());
}

TEST(QtHttpClientTest, UnansweredRequestEndsAtTheTransferTimeout) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.answers = false;
    // A 200 ms transfer timeout against a server that never replies.
    QtHttpClient client(200ms);
    const auto result = get(client, server.address() + "/health");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_FALSE(result->statusCode.has_value());
    EXPECT_TRUE(result->transportError.has_value());
}

}  // namespace
}  // namespace quorvel
