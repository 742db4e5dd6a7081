#pragma once

#include <string>

#include "common/LifetimeGuard.h"
#include "platform/HttpClient.h"
#include "platform/Updater.h"

namespace quorvel {

// The updater on Linux: fetches the signed release feed that the build names (see
// ReleaseFeed.h) and tells whether it offers a newer version. It downloads and runs
// nothing: installing is opening the release page. A check that is already under way
// answers for a second one. Main thread only; answers on the main thread.
class FeedUpdater final : public Updater {
public:
    struct Feed {
        std::string address;    // the document; its signature is at the address plus ".sig"
        std::string publicKey;  // Base64 of the 32 raw Ed25519 key bytes
    };

    FeedUpdater(HttpClient& http, Feed feed, std::string currentVersion);

    void setDelegate(UpdaterDelegate* delegate) override { delegate_ = delegate; }
    void checkForUpdates() override;

private:
    void fetchSignature(std::string document);
    void finish(const std::string& document, const std::string& signature);
    void fail(const std::string& description);

    HttpClient& http_;
    Feed feed_;
    std::string currentVersion_;
    UpdaterDelegate* delegate_ = nullptr;
    bool checking_ = false;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
