/*
 * Tests that the analytics client sends events to a local HTTP server and logs what it does.
 * Events are held and go out as one JSON batch to the host's "/batch/" path, either on flush or as
 * soon as a batch is full. waitForDeliveries blocks until sent batches are answered or given up,
 * and the delivery result is logged. A missing host or key, a host that is not https, a redirect
 * to another origin and a server that never answers each end without a delivery, checked through
 * the requests the server saw and the log entries TestEnvironment collects.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "LocalHttpServer.h"
#include "QtAnalyticsClient.h"
#include "common/Json.h"
#include "fakes/TestEnvironment.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

class QtAnalyticsClientTest : public testing::Test {
protected:
    // Every test needs the server's address, so a server that failed to listen stops the test
    // before the client is set up.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // Each test calls this itself, after it has set any server status it needs; debug is switched
    // on for all of them.
    void setUpClient(std::string host, std::string key) {
        AnalyticsClientConfiguration configuration;
        configuration.host = std::move(host);
        configuration.projectKey = std::move(key);
        configuration.debug = true;
        client.setup(configuration);
    }

    TestEnvironment env;
    LocalHttpServer server;
    QtAnalyticsClient client;
};

TEST_F(QtAnalyticsClientTest, EventsArriveAsJsonAndFlushSendsAtOnce) {
    // The host ends in "/" here, yet the expected path below is "/batch/" and not "//batch/", so a
    // trailing slash on the host must not double up.
    setUpClient(server.address() + "/", "test-project-key");
    client.identify("5B0C1D2E-0000-4000-8000-00000000ABCD", {{"os_version", std::string("Debian GNU/Linux 12")}});
    client.capture("app_launched", {{"build_number", std::string("42")},
                                    {"screen_width", std::int64_t{1920}},
                                    {"$process_person_profile", false}});
    client.capture("palette_opened", {});
    // Pumping events with no flush and only three events queued must send nothing: events wait for
    // a flush or a full batch.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.empty());

    client.flush();
    // Delivery is asynchronous, so the test polls for up to 10 seconds for the first request to
    // arrive.
    ASSERT_TRUE(waitUntil([&] { return !server.requests.empty(); }, 10s));
    const LocalHttpServer::Request& request = server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/batch/");
    EXPECT_EQ(request.contentType, "application/json");
    const auto body = parseJson(request.body);
    ASSERT_TRUE(body.has_value()) << request.body;
    EXPECT_EQ((*body)["api_key"], "test-project-key");
    const Json& batch = (*body)["batch"];
    // Three entries: the identify call and the two captures, in the order they were made.
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch[0]["event"], "$identify");
    EXPECT_EQ(batch[0]["distinct_id"], "5B0C1D2E-0000-4000-8000-00000000ABCD");
    // Identify properties are sent nested under "$set", not at the top of "properties".
    EXPECT_EQ(batch[0]["properties"]["$set"]["os_version"], "Debian GNU/Linux 12");
    EXPECT_EQ(batch[1]["event"], "app_launched");
    // The identified id is carried into later captures without being passed again.
    EXPECT_EQ(batch[1]["distinct_id"], "5B0C1D2E-0000-4000-8000-00000000ABCD");
    EXPECT_EQ(batch[1]["properties"],
              (Json{{"build_number", "42"}, {"screen_width", 1920}, {"$process_person_profile", false}}));
    EXPECT_EQ(batch[2]["event"], "palette_opened");
    // A capture with no properties still sends an empty JSON object rather than null or no field.
    EXPECT_EQ(batch[2]["properties"], Json::object());
}

TEST_F(QtAnalyticsClientTest, FullBatchIsSentWithoutWaitingForItsTime) {
    setUpClient(server.address(), "test-project-key");
    // No flush here: capturing maxBatchSize events must by itself trigger a send, and the check
    // below puts that size at 20.
    for (int i = 0; i < QtAnalyticsClient::maxBatchSize; ++i) client.capture("search_performed", {});
    ASSERT_TRUE(waitUntil([&] { return !server.requests.empty(); }, 10s));
    EXPECT_EQ((*parseJson(server.requests[0].body))["batch"].size(), 20u);
}

TEST_F(QtAnalyticsClientTest, WaitingAtExitReturnsOnceTheBatchIsAnswered) {
    setUpClient(server.address(), "test-project-key");
    client.capture("app_terminated", {});
    client.flush();
    // waitForDeliveries blocks here, so the request count and the log can be checked right after
    // it without polling.
    client.waitForDeliveries(10s);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Analytics batch of 1 events delivered (HTTP 200)").size(), 1u);
}

TEST_F(QtAnalyticsClientTest, RefusedBatchIsLoggedAsNotDelivered) {
    // Set before setup so the first and only batch is answered with 503.
    server.status = 503;
    setUpClient(server.address(), "test-project-key");
    client.capture("app_terminated", {});
    client.flush();
    client.waitForDeliveries(10s);
    ASSERT_EQ(server.requests.size(), 1u);
    const auto warnings = env.logEntriesContaining("Analytics batch of 1 events not delivered");
    ASSERT_EQ(warnings.size(), 1u);
    // A refused batch is logged at warning level.
    EXPECT_EQ(warnings[0].level, LogLevel::warning);
}

TEST_F(QtAnalyticsClientTest, WithoutHostAndKeyEventsAreOnlyLogged) {
    // Two cases: no host and no key, then a real host with no key; either one missing is enough to
    // keep events local.
    for (const auto& [host, key] : {std::pair<std::string, std::string>{"", ""}, {server.address(), ""}}) {
        setUpClient(host, key);
        client.capture("app_launched", {{"build_number", std::string("42")}});
        client.flush();
        client.waitForDeliveries(10s);
    }
    QCoreApplication::processEvents();
    // Neither case may reach the server, even after queued events are processed.
    EXPECT_TRUE(server.requests.empty());
    const auto logged = env.logEntriesContaining("Analytics client would send: ");
    ASSERT_EQ(logged.size(), 2u);
    // distinct_id is empty because identify was never called; the line holds the single event's
    // JSON.
    EXPECT_EQ(logged[0].message,
              "Analytics client would send: "
              "{\"distinct_id\":\"\",\"event\":\"app_launched\",\"properties\":{\"build_number\":\"42\"}}");
    // One notice per setup call, so two in all.
    EXPECT_EQ(env.logEntriesContaining("this build names no ingestion host and project key").size(), 2u);
}

TEST_F(QtAnalyticsClientTest, HostThatIsNotHttpsIsRefusedAndNothingIsSent) {
    // "localhost" reaches the test server, but only a loopback IP address may go without https.
    const std::string address = server.address();
    // rfind(':') keeps ":port" from the server address, so this URL reaches the same server by
    // name over plain http.
    const std::string host = "http://localhost" + address.substr(address.rfind(':'));
    setUpClient(host, "test-project-key");
    client.capture("app_launched", {});
    client.flush();
    client.waitForDeliveries(10s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.empty());
    const auto refused = env.logEntriesContaining("the ingestion host \"" + host + "\" is not an https address");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].level, LogLevel::error);
    // The refused event is still logged as what would have been sent, once.
    EXPECT_EQ(env.logEntriesContaining("Analytics client would send: ").size(), 1u);
}

TEST_F(QtAnalyticsClientTest, RedirectToAnotherOriginIsNotFollowed) {
    LocalHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.isListening());
    server.status = 307;  // keeps the method and body, project key included
    server.location = elsewhere.address() + "/batch/";
    setUpClient(server.address(), "test-project-key");
    client.capture("app_launched", {});
    client.flush();
    client.waitForDeliveries(10s);
    // The redirect response itself is the only request; the second server must receive nothing,
    // and the batch counts as not delivered.
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_TRUE(elsewhere.requests.empty());
    EXPECT_EQ(env.logEntriesContaining("Analytics batch of 1 events not delivered").size(), 1u);
}

TEST_F(QtAnalyticsClientTest, UnansweredBatchIsGivenUpAtTheTransferTimeout) {
    // The server accepts the request but never replies.
    server.answers = false;
    // The constructor argument is the transfer timeout, so this client gives up after 200 ms, well
    // inside the 10 seconds waitForDeliveries allows.
    QtAnalyticsClient impatient(200ms);
    AnalyticsClientConfiguration configuration;
    configuration.host = server.address();
    configuration.projectKey = "test-project-key";
    impatient.setup(configuration);
    impatient.capture("app_terminated", {});
    impatient.flush();
    impatient.waitForDeliveries(10s);
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Analytics batch of 1 events not delivered").size(), 1u);
}

}  // namespace
}  // namespace quorvel
