/*
 * Decides whether a downloaded release feed may be offered to the user, and supplies the address
 * helpers and version comparison around it. The checks run in a fixed order: the fetch address,
 * then the Base64 key and signature, then the Ed25519 signature over the document's raw bytes, and
 * only then the JSON parse and the version comparison. Any failure becomes a rejected verdict with
 * a user-facing reason. A version that is equal or older yields notNewer, so only a strictly
 * newer, signed, well-formed feed comes out as newer.
 */
#include "ReleaseFeed.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUrl>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "common/Json.h"

namespace quorvel {

namespace {

constexpr std::size_t kEd25519KeySize = 32;
constexpr std::size_t kEd25519SignatureSize = 64;
constexpr std::size_t kMaxVersionPartDigits = 9;

// Whitespace around the text is trimmed, and any invalid Base64 character aborts decoding. A
// malformed key or signature therefore yields none rather than partial bytes.
std::optional<QByteArray> fromBase64(std::string_view text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())).trimmed(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// Relies on the caller having checked the sizes: the fixed lengths passed to OpenSSL read exactly
// 32 key bytes and 64 signature bytes. Ed25519 is verified in one shot with no digest given, and a
// key or context that cannot be built counts as no match.
bool signatureMatches(std::string_view document, const QByteArray& signature, const QByteArray& publicKey) {
    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
    const Key key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()), kEd25519KeySize),
        EVP_PKEY_free);
    const Context context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !context) return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            kEd25519SignatureSize, reinterpret_cast<const unsigned char*>(document.data()),
                            document.size()) == 1;
}

// Each dot-separated part must have 1 to 9 decimal digits, so "1..2", "1.", ".1" and "1.a" all
// give none. Nine digits keep every part below a billion, within a long. For example, "1.10" gives
// {1, 10}.
std::optional<std::vector<long>> versionParts(std::string_view version) {
    std::vector<long> parts;
    std::size_t start = 0;
    while (true) {
        // When no dot remains, find returns npos; taking the minimum with the size makes the rest
        // of the text the last part.
        const std::size_t end = std::min(version.find('.', start), version.size());
        const std::string_view part = version.substr(start, end - start);
        if (part.empty() || part.size() > kMaxVersionPartDigits) return std::nullopt;
        long value = 0;
        for (const char digit : part) {
            if (digit < '0' || digit > '9') return std::nullopt;
            value = value * 10 + (digit - '0');
        }
        parts.push_back(value);
        if (end == version.size()) return parts;
        start = end + 1;
    }
}

bool isHttpsAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // StrictMode rejects malformed addresses, and a host is required, so "https:" alone fails.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The document's fields, or none when one is missing or of the wrong kind.
std::optional<UpdateItem> readDocument(std::string_view document) {
    const std::optional<Json> json = parseJson(document);
    if (!json || !json->is_object()) return std::nullopt;
    UpdateItem item;
    // All four fields are required strings; the first one that is missing or not a string rejects
    // the whole document.
    const std::pair<const char*, std::string*> fields[] = {
        {"version", &item.displayVersion},
        {"build", &item.build},
        {"releasePage", &item.releasePageUrl},
        {"releaseNotes", &item.releaseNotesUrl},
    };
    for (const auto& [name, target] : fields) {
        const auto found = json->find(name);
        if (found == json->end() || !found->is_string()) return std::nullopt;
        *target = found->get<std::string>();
    }
    // Both pages are opened in the browser.
    if (!versionParts(item.displayVersion) || !isHttpsAddress(item.releasePageUrl) ||
        !isHttpsAddress(item.releaseNotesUrl)) {
        return std::nullopt;
    }
    return item;
}

ReleaseFeedVerdict rejected(std::string reason) {
    return {ReleaseFeedVerdict::Outcome::rejected, {}, std::move(reason)};
}

}  // namespace

bool isAllowedFeedAddress(std::string_view address) {
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    // A name could resolve anywhere: only a literal loopback address counts.
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

std::string signatureAddress(std::string_view feedAddress) { return std::string(feedAddress) + ".sig"; }

ReleaseFeedVerdict verifyReleaseFeed(std::string_view address, std::string_view document, std::string_view signature,
                                     std::string_view publicKey, std::string_view currentVersion) {
    if (!isAllowedFeedAddress(address)) return rejected("The release feed must be fetched over HTTPS");
    const std::optional<QByteArray> key = fromBase64(publicKey);
    if (!key || key->size() != kEd25519KeySize) return rejected("The update key of this build is not valid");
    const std::optional<QByteArray> signatureBytes = fromBase64(signature);
    // The size is checked first because signatureMatches reads exactly 64 bytes from the
    // signature.
    if (!signatureBytes || signatureBytes->size() != kEd25519SignatureSize ||
        !signatureMatches(document, *signatureBytes, *key)) {
        return rejected("The release feed's signature is not valid");
    }
    // The document is parsed only after its signature has matched.
    const std::optional<UpdateItem> item = readDocument(document);
    if (!item) return rejected("The release feed cannot be read");
    const std::optional<int> order = compareVersions(item->displayVersion, currentVersion);
    if (!order) return rejected("This version cannot be compared with the release feed's");
    // The same version carries no reason; an older one carries the downgrade reason below.
    if (*order == 0) return {ReleaseFeedVerdict::Outcome::notNewer, *item, {}};
    if (*order < 0) {
        // Never offered: a stale or replayed feed must not take the user back.
        return {
            ReleaseFeedVerdict::Outcome::notNewer, *item,
            "The release feed offers version " + item->displayVersion + ", older than " + std::string(currentVersion)};
    }
    return {ReleaseFeedVerdict::Outcome::newer, *item, {}};
}

// Vectors compare element by element once both are padded with zeros. "1.10" against "1.9" is
// {1,10} against {1,9}, which gives 1. "1.0" against "1" becomes {1,0} against {1,0}, which gives
// 0.
std::optional<int> compareVersions(std::string_view a, std::string_view b) {
    std::optional<std::vector<long>> left = versionParts(a);
    std::optional<std::vector<long>> right = versionParts(b);
    if (!left || !right) return std::nullopt;
    const std::size_t length = std::max(left->size(), right->size());
    left->resize(length, 0);
    right->resize(length, 0);
    if (*left == *right) return 0;
    return *left < *right ? -1 : 1;
}

}  // namespace quorvel
