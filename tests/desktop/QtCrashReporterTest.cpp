/*
 * Tests that the crash reporter sends a reported error as JSON to its endpoint and otherwise only
 * logs it. A report carries the error's domain, code and description, and the test checks that the
 * body contains none of the user, home or host names found in the environment. An empty endpoint
 * or a plain http one leads to a log of what would have been sent instead of a request.
 */
#include "QtCrashReporter.h"

#include <gtest/gtest.h>

#include "LocalHttpServer.h"
#include "common/Json.h"
#include "fakes/TestEnvironment.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Domain, code and description, matched field by field against the JSON body below.
const ReportedError kTestError{"QuorvelTestError", 999, "A test error"};

class QtCrashReporterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    TestEnvironment env;
    LocalHttpServer server;
    QtCrashReporter reporter;
};

TEST_F(QtCrashReporterTest, AReportGoesToTheEndpointWithTheErrorAndNothingAboutTheUser) {
    reporter.start({server.address() + "/report", true, true});
    reporter.captureError(kTestError);
    // Sending happens off the call, so the test polls until exactly one request has arrived.
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }, 10s));

    const auto& request = server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/report");
    EXPECT_EQ(request.contentType, "application/json");
    const Json report = Json::parse(request.body);
    EXPECT_EQ(report["domain"], "QuorvelTestError");
    EXPECT_EQ(report["code"], 999);
    EXPECT_EQ(report["description"], "A test error");
    // Each variable's value, if set, must not appear anywhere in the raw body.
    for (const char* personal : {"USER", "HOME", "HOSTNAME"}) {
        const char* value = std::getenv(personal);
        // Values of one character or less are skipped, since they could match by chance in any
        // JSON text.
        if (value && std::string(value).size() > 1) {
            EXPECT_EQ(request.body.find(value), std::string::npos) << personal;
        }
    }
}

TEST_F(QtCrashReporterTest, WithoutAnEndpointOrWithAnInsecureOneReportsAreOnlyLogged) {
    const std::string address = server.address();
    for (const std::string& endpoint : {std::string(), "http://localhost" + address.substr(address.rfind(':'))}) {
        SCOPED_TRACE(endpoint);
        QtCrashReporter local;
        local.start({endpoint, true, false});
        local.captureError(kTestError);
    }
    // Lets any queued send run before checking that none reached the server.
    pumpEvents();
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(env.logEntriesContaining("Crash reporter would send: {").size(), 2u);
    // Only the http endpoint produces the https complaint; the empty endpoint does not.
    EXPECT_EQ(env.logEntriesContaining("is not an https address").size(), 1u);
}

}  // namespace
}  // namespace quorvel
