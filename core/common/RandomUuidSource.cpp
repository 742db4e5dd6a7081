/*
 * Builds random version 4 UUIDs from a 64-bit Mersenne Twister seeded once from the system random
 * device, then formats the 16 bytes as 36-character uppercase text.
 */
#include "common/RandomUuidSource.h"

#include <array>
#include <cstdint>

namespace quorvel {

RandomUuidSource::RandomUuidSource() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    generator_.seed(seed);
}

std::string RandomUuidSource::newUuid() {
    std::array<std::uint8_t, 16> bytes{};
    {
        // Only the generator is shared, so the lock covers just the two draws; bit fixing and
        // formatting run unlocked.
        std::lock_guard lock(mutex_);
        const std::uint64_t high = generator_();
        const std::uint64_t low = generator_();
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<std::uint8_t>(high >> (8 * i));
            bytes[8 + i] = static_cast<std::uint8_t>(low >> (8 * i));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping: 32 hex digits plus 4
        // dashes.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace quorvel
