#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace quorvel {

// A 64-bit digest (SipHash-2-4) of a sequence of values, under a secret key: without the
// key, no one can make two different values give one digest, as one can with a hash whose
// seed is fixed. Digests made under one key compare; the run's key is drawn at start.
class KeyedDigest {
public:
    struct Key {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
    };

    // Under the run's key, drawn from std::random_device at its first use.
    KeyedDigest();
    explicit KeyedDigest(Key key);

    // The bytes as they are, continuing those added before.
    KeyedDigest& bytes(std::string_view data);
    // A text, its length first, so that no two lists of texts add the same bytes.
    KeyedDigest& text(std::string_view data);
    KeyedDigest& number(std::uint64_t value);
    // Its bits; both zeros alike, as they compare equal.
    KeyedDigest& number(double value);
    template <typename Integral, typename = std::enable_if_t<std::is_integral_v<Integral> || std::is_enum_v<Integral>>>
    KeyedDigest& number(Integral value) {
        return number(static_cast<std::uint64_t>(value));
    }

    // The digest of what was added so far.
    std::uint64_t value() const;

private:
    void compress(std::uint64_t word);

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;  // bytes not yet compressed, the first in the lowest
    std::uint64_t length_ = 0;
};

}  // namespace quorvel
