#include "common/WebAddress.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";

// The host of an address that starts with `scheme`: what stands between the scheme and
// the port, path, query or fragment. Empty when the address names a user ("user@host"),
// which would make "http://127.0.0.1@example.com" look local.
std::string_view hostOf(std::string_view address, std::string_view scheme) {
    std::string_view authority = address.substr(scheme.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return {};
    if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

// A decimal number from 0 to 255 without sign or blanks.
bool isOctet(std::string_view part) {
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

// 127.0.0.0/8 written as four decimal parts, or the IPv6 loopback address. Anything
// else, "localhost" included, may be resolved to another machine.
bool isLoopbackIp(std::string_view host) {
    if (host == "[::1]") return true;
    if (!host.starts_with("127.")) return false;
    for (int part = 0; part < 3; ++part) {
        const std::size_t dot = host.find('.');
        if (dot == std::string_view::npos || !isOctet(host.substr(0, dot))) return false;
        host.remove_prefix(dot + 1);
    }
    return isOctet(host);
}

}  // namespace

bool isValidWebAddress(std::string_view address) {
    std::string_view rest;
    for (const std::string_view scheme : {kHttps, kHttp}) {
        if (address.starts_with(scheme)) rest = address.substr(scheme.size());
    }
    if (rest.empty() || rest.front() == '/') return false;
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

bool isSecureWebAddress(std::string_view address) {
    if (!isValidWebAddress(address)) return false;
    if (address.starts_with(kHttps)) return true;
    return isLoopbackIp(hostOf(address, kHttp));
}

}  // namespace quorvel
