/*
 * Test helpers for serving a signed release feed. SigningKey makes an Ed25519 key pair through
 * OpenSSL, gives the raw public key in Base64, and signs exact bytes into a Base64 signature.
 * feedDocument builds the JSON feed text that such a key would sign.
 */
#pragma once

#include <QByteArray>
#include <memory>
#include <string>
#include <string_view>

#include <openssl/evp.h>

namespace quorvel {

// An Ed25519 key pair made for a test, to sign the release feeds it serves.
class SigningKey {
public:
    // key_ is null when generation fails; isValid reports this, so check it before publicKey or
    // sign.
    SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {}

    bool isValid() const { return key_ != nullptr; }

    std::string publicKey() const {
        // A raw Ed25519 public key is 32 bytes; size is updated to the length written.
        unsigned char bytes[32];
        std::size_t size = sizeof bytes;
        EVP_PKEY_get_raw_public_key(key_.get(), bytes, &size);
        return base64(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
    }

    // The Base64 signature of the exact bytes.
    std::string sign(std::string_view document) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // Ed25519 signatures are 64 bytes.
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        // With no digest given, Ed25519 signs the whole message in one EVP_DigestSign call rather
        // than through update and final steps.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), signature, &size, reinterpret_cast<const unsigned char*>(document.data()),
                       document.size());
        return base64(QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(size)));
    }

private:
    static std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// A release feed document offering `version`.
inline std::string feedDocument(const std::string& version, const std::string& releasePage = "https://quorvel.test/1") {
    // Only version and releasePage vary; the build and the notes link stay fixed.
    return R"({"version": ")" + version + R"(", "build": "57", "releasePage": ")" + releasePage +
           R"(", "releaseNotes": "https://quorvel.test/notes"})";
}

}  // namespace quorvel
