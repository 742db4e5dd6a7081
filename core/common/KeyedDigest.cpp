/*
 * Computes SipHash-2-4 incrementally. Bytes are packed little-endian into 64-bit words, and each
 * full word gets two rounds. value() finishes on copies of the state, so values can still be added
 * after it. The default constructor uses one key per process, drawn from std::random_device on
 * first use.
 */
#include "common/KeyedDigest.h"

#include <bit>
#include <random>

namespace quorvel {

namespace {

KeyedDigest::Key drawnKey() {
    std::random_device device;
    // Joins two 32-bit draws, the first as the high half.
    const auto word = [&device] { return (std::uint64_t{device()} << 32) | device(); };
    // Drawn into a variable first because the order of evaluation inside a braced list would not
    // be obvious, and this keeps the two draws in a fixed order.
    const std::uint64_t first = word();
    return {first, word()};
}

const KeyedDigest::Key& runKey() {
    // A function-local static, so the key is drawn once on first use and its initialization is
    // thread-safe.
    static const KeyedDigest::Key key = drawnKey();
    return key;
}

void sipRound(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
}

std::uint64_t littleEndianWord(const char* bytes) {
    std::uint64_t word = 0;
    // Puts the first byte lowest, the same order bytes() uses for tail_. For example, 01 00 00 00
    // 00 00 00 00 gives 1.
    for (int index = 7; index >= 0; --index) word = (word << 8) | static_cast<unsigned char>(bytes[index]);
    return word;
}

}  // namespace

KeyedDigest::KeyedDigest() : KeyedDigest(runKey()) {}

KeyedDigest::KeyedDigest(Key key)
    : v0_(key.first ^ 0x736f6d6570736575ULL),
      v1_(key.second ^ 0x646f72616e646f6dULL),
      v2_(key.first ^ 0x6c7967656e657261ULL),
      v3_(key.second ^ 0x7465646279746573ULL) {}

void KeyedDigest::compress(std::uint64_t word) {
    v3_ ^= word;
    sipRound(v0_, v1_, v2_, v3_);
    sipRound(v0_, v1_, v2_, v3_);
    v0_ ^= word;
}

KeyedDigest& KeyedDigest::bytes(std::string_view data) {
    std::size_t at = 0;
    // Fill the tail to a whole word first, then whole words straight from the data.
    while (length_ % 8 != 0 && at < data.size()) {
        tail_ |= std::uint64_t{static_cast<unsigned char>(data[at++])} << (8 * (length_++ % 8));
        if (length_ % 8 == 0) {
            compress(tail_);
            tail_ = 0;
        }
    }
    // For example, with length_ at 5 and 12 new bytes: 3 complete the tail, 8 are compressed
    // directly, and 1 stays in tail_.
    for (; data.size() - at >= 8; at += 8, length_ += 8) compress(littleEndianWord(data.data() + at));
    for (; at < data.size(); ++at, ++length_) {
        tail_ |= std::uint64_t{static_cast<unsigned char>(data[at])} << (8 * (length_ % 8));
    }
    return *this;
}

KeyedDigest& KeyedDigest::text(std::string_view data) { return number(data.size()).bytes(data); }

KeyedDigest& KeyedDigest::number(std::uint64_t value) {
    // When aligned, the value is compressed as is, which matches its eight little-endian bytes.
    // Otherwise it goes through bytes() to line up with the tail.
    if (length_ % 8 != 0) {
        char word[8];
        for (int index = 0; index < 8; ++index) word[index] = static_cast<char>(value >> (8 * index));
        return bytes(std::string_view(word, sizeof word));
    }
    compress(value);
    length_ += 8;
    return *this;
}

KeyedDigest& KeyedDigest::number(double value) {
    // -0.0 == 0, so it hashes as +0.0.
    return number(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value));
}

std::uint64_t KeyedDigest::value() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // The tail holds at most 7 bytes, so the length's low byte fills the free top byte.
    const std::uint64_t last = tail_ | (length_ << 56);
    v3 ^= last;
    sipRound(v0, v1, v2, v3);
    sipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int round = 0; round < 4; ++round) sipRound(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace quorvel
