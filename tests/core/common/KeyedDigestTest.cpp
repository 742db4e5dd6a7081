/*
 * Checks KeyedDigest against the 64 SipHash-2-4 reference digests. The calls bytes, number and
 * text each feed the state and return the digest, so they chain, and value reads the result.
 * Splitting the bytes into pieces of any size must not change the result. A number must hash like
 * its eight little-endian bytes, and texts must stay distinct across boundaries and keys.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/KeyedDigest.h"

namespace quorvel {
namespace {

constexpr KeyedDigest::Key kReferenceKey{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};

// SipHash-2-4's reference outputs: key 00 01 ... 0f, messages 00 01 ... of 0 to 63 bytes.
constexpr std::uint64_t kReferenceDigests[64] = {
    0x726fdb47dd0e0e31ULL, 0x74f839c593dc67fdULL, 0x0d6c8009d9a94f5aULL, 0x85676696d7fb7e2dULL, 0xcf2794e0277187b7ULL,
    0x18765564cd99a68dULL, 0xcbc9466e58fee3ceULL, 0xab0200f58b01d137ULL, 0x93f5f5799a932462ULL, 0x9e0082df0ba9e4b0ULL,
    0x7a5dbbc594ddb9f3ULL, 0xf4b32f46226bada7ULL, 0x751e8fbc860ee5fbULL, 0x14ea5627c0843d90ULL, 0xf723ca908e7af2eeULL,
    0xa129ca6149be45e5ULL, 0x3f2acc7f57c29bdbULL, 0x699ae9f52cbe4794ULL, 0x4bc1b3f0968dd39cULL, 0xbb6dc91da77961bdULL,
    0xbed65cf21aa2ee98ULL, 0xd0f2cbb02e3b67c7ULL, 0x93536795e3a33e88ULL, 0xa80c038ccd5ccec8ULL, 0xb8ad50c6f649af94ULL,
    0xbce192de8a85b8eaULL, 0x17d835b85bbb15f3ULL, 0x2f2e6163076bcfadULL, 0xde4daaaca71dc9a5ULL, 0xa6a2506687956571ULL,
    0xad87a3535c49ef28ULL, 0x32d892fad841c342ULL, 0x7127512f72f27cceULL, 0xa7f32346f95978e3ULL, 0x12e0b01abb051238ULL,
    0x15e034d40fa197aeULL, 0x314dffbe0815a3b4ULL, 0x027990f029623981ULL, 0xcadcd4e59ef40c4dULL, 0x9abfd8766a33735cULL,
    0x0e3ea96b5304a7d0ULL, 0xad0c42d6fc585992ULL, 0x187306c89bc215a9ULL, 0xd4a60abcf3792b95ULL, 0xf935451de4f21df2ULL,
    0xa9538f0419755787ULL, 0xdb9acddff56ca510ULL, 0xd06c98cd5c0975ebULL, 0xe612a3cb9ecba951ULL, 0xc766e62cfcadaf96ULL,
    0xee64435a9752fe72ULL, 0xa192d576b245165aULL, 0x0a8787bf8ecb74b2ULL, 0x81b3e73d20b49b6fULL, 0x7fa8220ba3b2eceaULL,
    0x245731c13ca42499ULL, 0xb78dbfaf3a8d83bdULL, 0xea1ad565322a1a0bULL, 0x60e61c23a3795013ULL, 0x6606d7e446282b93ULL,
    0x6ca4ecb15c5f91e1ULL, 0x9f626da15c9625f3ULL, 0xe51b38608ef25f57ULL, 0x958a324ceb064572ULL};

// Builds the reference message of the given length, in which byte i is i.
std::string referenceMessage(std::size_t length) {
    std::string message;
    for (std::size_t index = 0; index < length; ++index) message += static_cast<char>(index);
    return message;
}

TEST(KeyedDigestTest, GivesTheReferenceDigestsWhetherTheBytesComeAtOnceOrInPieces) {
    for (std::size_t length = 0; length < 64; ++length) {
        SCOPED_TRACE(length);
        const std::string message = referenceMessage(length);
        EXPECT_EQ(KeyedDigest(kReferenceKey).bytes(message).value(), kReferenceDigests[length]);
        // Pieces of 1, 3 and 11 cross the eight-byte block boundaries at different points, while
        // pieces of 8 match them. substr clips the last piece when the length is not a multiple of
        // its size.
        for (const std::size_t piece : {1u, 3u, 8u, 11u}) {
            KeyedDigest digest(kReferenceKey);
            for (std::size_t at = 0; at < length; at += piece)
                digest.bytes(std::string_view(message).substr(at, piece));
            EXPECT_EQ(digest.value(), kReferenceDigests[length]) << "in pieces of " << piece;
        }
    }
}

TEST(KeyedDigestTest, ANumberIsItsEightLittleEndianBytesWhereverItFalls) {
    const std::string message = referenceMessage(19);
    std::uint64_t word = 0;
    // Assembles bytes 3 to 10 with message[10] in the top byte and message[3] in the lowest. Fed
    // as a number between bytes 0–2 and 11–18, they must give the digest of all 19 bytes.
    for (int index = 7; index >= 0; --index) word = (word << 8) | static_cast<unsigned char>(message[3 + index]);
    const std::string_view bytes(message);
    EXPECT_EQ(KeyedDigest(kReferenceKey).bytes(bytes.substr(0, 3)).number(word).bytes(bytes.substr(11)).value(),
              kReferenceDigests[19]);
    // 0.0 and -0.0 have different bit patterns, yet they must give one digest.
    EXPECT_EQ(KeyedDigest(kReferenceKey).number(0.0).value(), KeyedDigest(kReferenceKey).number(-0.0).value());
}

TEST(KeyedDigestTest, TextsAreToldApartByWhereOneEndsAndEachKeyGivesOtherDigests) {
    const auto digest = [](KeyedDigest::Key key, std::string_view first, std::string_view second) {
        return KeyedDigest(key).text(first).text(second).value();
    };
    // "ab" then "c" and "a" then "bc" carry the same bytes, so text must mark where each one ends
    // for the digests to differ.
    EXPECT_NE(digest(kReferenceKey, "ab", "c"), digest(kReferenceKey, "a", "bc"));
    EXPECT_NE(digest(kReferenceKey, "ab", "c"), digest({1, 2}, "ab", "c"));
    EXPECT_NE(digest({}, "ab", "c"), digest(kReferenceKey, "ab", "c")) << "a key of zeros too";
    EXPECT_EQ(KeyedDigest().text("ab").value(), KeyedDigest().text("ab").value()) << "one key for the run";
}

}  // namespace
}  // namespace quorvel
