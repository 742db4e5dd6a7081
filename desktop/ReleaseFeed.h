#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Updater.h"

namespace quorvel {

// The release feed: a small JSON document at an address the build names,
//
//   {"version": "1.5.0", "build": "57",
//    "releasePage": "https://...", "releaseNotes": "https://..."}
//
// and beside it, at the same address plus ".sig", the Ed25519 signature of the
// document's exact bytes, in Base64. The signature is checked against the build's
// public key before the document is read at all.
struct ReleaseFeedVerdict {
    enum class Outcome {
        newer,     // `item` is a newer release
        notNewer,  // the same version, or an older one (a downgrade, never offered)
        rejected,  // the feed cannot be trusted or read
    };
    Outcome outcome = Outcome::rejected;
    UpdateItem item;
    std::string reason;  // why it was rejected, or that it offers a downgrade
};

// Fetched over HTTPS only; plain HTTP only from the loopback address (a local test feed).
bool isAllowedFeedAddress(std::string_view address);
// The address of a feed's signature.
std::string signatureAddress(std::string_view feedAddress);

// Checks a fetched feed: where it came from, its signature (Base64) over the exact
// bytes with the public key (Base64 of the 32 raw key bytes), then its contents, and
// compares its version with the running one numerically ("1.10" is newer than "1.9").
ReleaseFeedVerdict verifyReleaseFeed(std::string_view address, std::string_view document, std::string_view signature,
                                     std::string_view publicKey, std::string_view currentVersion);

// -1, 0 or 1 as `a` is older than, the same as or newer than `b`; none when either is
// not a dotted list of numbers. Missing trailing parts count as 0.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

}  // namespace quorvel
