/*
 * Checks isSecureWebAddress against a table: https to a host, or plain http only to a numeric
 * loopback address, is secure.
 */
#include <gtest/gtest.h>

#include "common/WebAddress.h"

namespace quorvel {
namespace {

TEST(WebAddressTest, OnlyHttpsOrPlainHttpToALoopbackIpIsSecure) {
    const struct {
        const char* address;
        bool secure;
    } cases[] = {
        {"https://ingest.example.com", true},
        {"https://ingest.example.com:8443/v1/", true},
        {"https://127.0.0.1/health", true},
        {"http://127.0.0.1:8080/health", true},
        {"http://127.1.2.3/", true},
        {"http://[::1]:8080/batch/", true},
        {"http://ingest.example.com/health", false},
        {"http://localhost:8080/health", false},
        {"http://127.0.0.1.example.com/health", false},
        {"http://127.0.0.1@example.com/health", false},
        {"http://127.0.0.256/", false},
        {"http://127.0.0/", false},
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/", false},
        {"HTTPS://ingest.example.com", false},
        {"https://", false},
        {"https://ingest example.com", false},
        {"", false},
    };
    // Counted as not secure: host names such as localhost, hosts that only begin with a loopback
    // address or carry one before an @, malformed IPv4 or non-loopback IPv6, other or uppercase
    // schemes, a missing host, a space in the host and the empty string.
    for (const auto& [address, secure] : cases) EXPECT_EQ(isSecureWebAddress(address), secure) << address;
}

}  // namespace
}  // namespace quorvel
