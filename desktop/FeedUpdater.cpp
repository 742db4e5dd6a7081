/*
 * Checks for updates in two HTTP steps: first the feed document, then its signature at
 * signatureAddress. verifyReleaseFeed then decides between rejected, not newer and newer.
 * checking_ stays set from the first request to the verdict, so overlapping calls are ignored. A
 * check that is not ignored ends in one updaterDidFinishUpdateCycle when a delegate is set.
 */
#include "FeedUpdater.h"

#include <utility>

#include "ReleaseFeed.h"
#include "foundation/LogService.h"

namespace quorvel {

namespace {

// The text for the user of a request that brought no document.
std::optional<std::string> failureOf(const HttpResult& result) {
    // A transport error wins over any status; a missing status code reads as "?".
    if (result.transportError) return "The release feed cannot be reached: " + *result.transportError;
    if (result.statusCode != 200) {
        return "The release feed answered with status " +
               (result.statusCode ? std::to_string(*result.statusCode) : "?");
    }
    return std::nullopt;
}

}  // namespace

FeedUpdater::FeedUpdater(HttpClient& http, Feed feed, std::string currentVersion)
    : http_(http), feed_(std::move(feed)), currentVersion_(std::move(currentVersion)) {}

void FeedUpdater::checkForUpdates() {
    if (checking_) return;
    // Refused before anything leaves the machine.
    if (!isAllowedFeedAddress(feed_.address)) {
        fail("The release feed must be fetched over HTTPS");
        return;
    }
    checking_ = true;
    http_.get(feed_.address, lifetime_.guard([this](HttpResult result) {
        if (const std::optional<std::string> failure = failureOf(result)) {
            fail(*failure);
        } else {
            fetchSignature(std::move(result.body));
        }
    }));
}

void FeedUpdater::fetchSignature(std::string document) {
    http_.get(signatureAddress(feed_.address),
              lifetime_.guard([this, document = std::move(document)](HttpResult result) {
                  if (const std::optional<std::string> failure = failureOf(result)) {
                      fail(*failure);
                  } else {
                      finish(document, result.body);
                  }
              }));
}

void FeedUpdater::finish(const std::string& document, const std::string& signature) {
    const ReleaseFeedVerdict verdict =
        verifyReleaseFeed(feed_.address, document, signature, feed_.publicKey, currentVersion_);
    switch (verdict.outcome) {
        case ReleaseFeedVerdict::Outcome::rejected: fail(verdict.reason); return;
        case ReleaseFeedVerdict::Outcome::notNewer:
            // checking_ is cleared before the delegate is told, so a delegate may start the next
            // check from its callback.
            checking_ = false;
            if (!verdict.reason.empty()) logWarning(verdict.reason, LogCategory::app);
            if (!delegate_) return;
            delegate_->updaterDidNotFindUpdate();
            // No update is reported after updaterDidNotFindUpdate as a finished cycle carrying the
            // no-update error.
            delegate_->updaterDidFinishUpdateCycle(
                UpdaterError{UpdaterError::kUpdaterDomain, UpdaterError::kNoUpdateFoundCode, "No update found"});
            return;
        case ReleaseFeedVerdict::Outcome::newer:
            checking_ = false;
            if (!delegate_) return;
            delegate_->updaterDidFindValidUpdate(verdict.item);
            delegate_->updaterDidFinishUpdateCycle(std::nullopt);
            return;
    }
}

void FeedUpdater::fail(const std::string& description) {
    checking_ = false;
    // Every failure uses domain "ReleaseFeed" and code 1, with the description as given.
    if (delegate_) delegate_->updaterDidFinishUpdateCycle(UpdaterError{"ReleaseFeed", 1, description});
}

}  // namespace quorvel
