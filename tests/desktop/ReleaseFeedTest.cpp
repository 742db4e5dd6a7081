/*
 * Checks the release feed verifier against a table of addresses, documents, signatures and
 * expected verdicts, then runs whole update checks through a local server. verifyReleaseFeed is
 * called directly with a key's public half and the current version 1.4.0. Each case gives the
 * outcome and the exact reason the user would read. FeedCheckTest connects a FeedUpdater aimed at
 * a LocalHttpServer to a SoftwareUpdateService. Its check() starts one check, waits for it to end,
 * and turns the result into a short string to compare.
 */
#include "ReleaseFeed.h"

#include <gtest/gtest.h>

#include "FeedUpdater.h"
#include "LocalHttpServer.h"
#include "QtHttpClient.h"
#include "QtMainLoop.h"
#include "SignedFeed.h"
#include "common/IcuDateText.h"
#include "common/SystemClock.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/FixedSystemInfo.h"
#include "fakes/InMemoryPreferences.h"
#include "shell/SoftwareUpdateService.h"
#include "support/NestedJson.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// HTTPS, so every case using this address gets past the scheme check and is judged on its document
// and signature.
constexpr char kFeedAddress[] = "https://updates.quorvel.test/release.json";
// Versions compare by their numbered parts with missing parts equal to zero: "1.4" against this
// gives notNewer with no reason, while "1.3.9" gives notNewer with a downgrade reason.
constexpr char kCurrentVersion[] = "1.4.0";

TEST(ReleaseFeedTest, Verifier) {
    const SigningKey key;
    // A second, separately made key, used only to sign the "wrong key" case.
    const SigningKey otherKey;
    ASSERT_TRUE(key.isValid() && otherKey.isValid());
    // The signed document most cases reuse; verifying it against 1.4.0 gives newer.
    const std::string newer = feedDocument("1.5.0");
    using Outcome = ReleaseFeedVerdict::Outcome;

    struct Case {
        const char* name;
        std::string address;
        std::string document;
        std::string signature;
        Outcome outcome;
        // Empty for newer and for the same version; a downgrade is notNewer and still carries a
        // reason.
        std::string reason;
    };
    const Case cases[] = {
        {"good", kFeedAddress, newer, key.sign(newer), Outcome::newer, ""},
        {"compared numerically", kFeedAddress, feedDocument("1.10"), key.sign(feedDocument("1.10")), Outcome::newer,
         ""},
        {"the same version", kFeedAddress, feedDocument("1.4"), key.sign(feedDocument("1.4")), Outcome::notNewer, ""},
        {"downgrade", kFeedAddress, feedDocument("1.3.9"), key.sign(feedDocument("1.3.9")), Outcome::notNewer,
         "The release feed offers version 1.3.9, older than 1.4.0"},
        {"tampered bytes", kFeedAddress, feedDocument("9.5.0"), key.sign(newer), Outcome::rejected,
         "The release feed's signature is not valid"},
        {"a byte added", kFeedAddress, newer + " ", key.sign(newer), Outcome::rejected,
         "The release feed's signature is not valid"},
        {"wrong key", kFeedAddress, newer, otherKey.sign(newer), Outcome::rejected,
         "The release feed's signature is not valid"},
        {"signature not Base64", kFeedAddress, newer, "not a signature!", Outcome::rejected,
         "The release feed's signature is not valid"},
        {"no signature", kFeedAddress, newer, "", Outcome::rejected, "The release feed's signature is not valid"},
        {"malformed JSON", kFeedAddress, "{\"version\": ", key.sign("{\"version\": "), Outcome::rejected,
         "The release feed cannot be read"},
        {"a field missing", kFeedAddress, R"({"version": "2.0"})", key.sign(R"({"version": "2.0"})"), Outcome::rejected,
         "The release feed cannot be read"},
        {"a version that is not numbers", kFeedAddress, feedDocument("2.0-beta"), key.sign(feedDocument("2.0-beta")),
         Outcome::rejected, "The release feed cannot be read"},
        {"a release page over plain HTTP", kFeedAddress, feedDocument("2.0", "http://quorvel.test/2"),
         key.sign(feedDocument("2.0", "http://quorvel.test/2")), Outcome::rejected, "The release feed cannot be read"},
        {"http:// refused", "http://updates.quorvel.test/release.json", newer, key.sign(newer), Outcome::rejected,
         "The release feed must be fetched over HTTPS"},
        {"http:// by a name for the loopback refused", "http://localhost:8080/release.json", newer, key.sign(newer),
         Outcome::rejected, "The release feed must be fetched over HTTPS"},
        {"http:// from the loopback address", "http://127.0.0.1:8080/release.json", newer, key.sign(newer),
         Outcome::newer, ""},
    };
    for (const Case& c : cases) {
        // Names the failing case in gtest's output.
        SCOPED_TRACE(c.name);
        const ReleaseFeedVerdict verdict =
            verifyReleaseFeed(c.address, c.document, c.signature, key.publicKey(), kCurrentVersion);
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(verdict.reason, c.reason);
    }
    // kNestingCases pairs a nesting depth with whether a document that deep must still be read.
    for (const auto& [depth, readable] : kNestingCases) {
        SCOPED_TRACE(depth);
        // The document's object and a member this version does not read.
        std::string document = newer;
        // Inserting at index 1 puts the member right after the opening brace. The object counts as
        // one level, so depth 3 adds two nested arrays and the document is 3 deep.
        document.insert(1, R"("next": )" + nestedArrays(depth - 1) + ", ");
        const ReleaseFeedVerdict verdict =
            verifyReleaseFeed(kFeedAddress, document, key.sign(document), key.publicKey(), kCurrentVersion);
        EXPECT_EQ(verdict.outcome, readable ? Outcome::newer : Outcome::rejected);
        EXPECT_EQ(verdict.reason, readable ? "" : "The release feed cannot be read");
    }

    const ReleaseFeedVerdict good = verifyReleaseFeed(kFeedAddress, newer, key.sign(newer), key.publicKey(), "1.4.0");
    // The fields of the item the good feed describes, as feedDocument("1.5.0") fills them.
    EXPECT_EQ(good.item.displayVersion, "1.5.0");
    EXPECT_EQ(good.item.build, "57");
    EXPECT_EQ(good.item.releasePageUrl, "https://quorvel.test/1");
    EXPECT_EQ(good.item.releaseNotesUrl, "https://quorvel.test/notes");
    // A Base64 value that is not a usable public key gets its own reason, not the signature one.
    EXPECT_EQ(verifyReleaseFeed(kFeedAddress, newer, key.sign(newer), "c2hvcnQ=", "1.4.0").reason,
              "The update key of this build is not valid");
}

// The whole road: the service asks the feed updater, which fetches the feed and its
// signature from a server of the test's own on 127.0.0.1.
class FeedCheckTest : public testing::Test {
protected:
    // Returns "still checking" if the service is still checking after 10 seconds, "-" if the check
    // produced no result, and otherwise names the result's alternative.
    std::string check() {
        service.checkForUpdates();
        if (!waitUntil([&] { return !service.isCheckingForUpdates.get(); }, 10s)) return "still checking";
        const std::optional<UpdateCheckResult>& result = service.updateCheckResult.get();
        if (!result) return "-";
        // The result is a variant; get_if picks out the alternative it holds.
        if (const auto* available = std::get_if<UpdateAvailable>(&*result)) {
            return "available " + available->item.displayVersion;
        }
        if (const auto* error = std::get_if<UpdateCheckError>(&*result)) return "error: " + error->message;
        return "none available";
    }
    void serve(const std::string& document, const std::string& signature) {
        // The updater fetches both paths, so each check reads whatever these bodies are at that
        // moment.
        server.bodies["/release.json"] = document;
        server.bodies["/release.json.sig"] = signature;
    }

    SigningKey key;
    LocalHttpServer server;
    QtMainLoop loop;
    SystemClock clock;
    IcuDateText dateText{"en_US", "UTC"};
    InMemoryPreferences preferences{loop};
    FakeWorkspace workspace;
    FixedSystemInfo systemInfo;
    QtHttpClient http;
    // Members are built in declaration order, so server, key and http already exist here; the feed
    // lives at the server's own address.
    FeedUpdater updater{http, {server.address() + "/release.json", key.publicKey()}, kCurrentVersion};
    // Built last, since it holds a pointer to updater and references to the fakes above.
    SoftwareUpdateService service{&updater, {loop, clock, dateText, preferences, workspace, systemInfo}};
};

TEST_F(FeedCheckTest, ASignedNewerReleaseIsOfferedAndInstallingOpensItsPage) {
    serve(feedDocument("1.5.0"), key.sign(feedDocument("1.5.0")));
    // Automatic checks are turned off so the server sees only the requests of this one check.
    preferences.set(SoftwareUpdateService::automaticChecksKey, false);

    EXPECT_EQ(check(), "available 1.5.0");
    // The feed comes first and its signature second, two requests in all.
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[0].path, "/release.json");
    EXPECT_EQ(server.requests[1].path, "/release.json.sig");

    // Installing opens the item's release page through the workspace rather than downloading
    // anything.
    service.installUpdate(std::get<UpdateAvailable>(*service.updateCheckResult.get()).item);
    EXPECT_EQ(workspace.openedUrls, std::vector<std::string>{"https://quorvel.test/1"});
}

TEST_F(FeedCheckTest, WhatTheUserReadsAfterEachKindOfCheck) {
    preferences.set(SoftwareUpdateService::automaticChecksKey, false);
    serve(feedDocument("1.4.0"), key.sign(feedDocument("1.4.0")));
    EXPECT_EQ(check(), "none available");

    // A newer feed with the older feed's signature is reported as an error, not as no update.
    serve(feedDocument("1.5.0"), key.sign(feedDocument("1.4.0")));
    EXPECT_EQ(check(), "error: The release feed's signature is not valid");

    // The status applies to both paths; the message carries the code.
    server.status = 404;
    EXPECT_EQ(check(), "error: The release feed answered with status 404");
}

}  // namespace
}  // namespace quorvel
