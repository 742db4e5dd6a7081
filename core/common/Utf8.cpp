/*
 * Checks and repairs UTF-8 with ICU's decoding macro; repair validates first, so well-formed text
 * is copied unchanged without the byte-by-byte rebuild.
 */
#include "common/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace quorvel {

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::int64_t length = static_cast<std::int64_t>(text.size());
    std::int64_t index = 0;
    while (index < length) {
        // ASCII bytes are single-byte sequences and need no decoding.
        if (bytes[index] < 0x80) {
            ++index;
            continue;
        }
        UChar32 codePoint = 0;
        U8_NEXT(bytes, index, length, codePoint);
        if (codePoint < 0) return false;
    }
    return true;
}

std::string repairedUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::int64_t length = static_cast<std::int64_t>(text.size());
    std::string repaired;
    repaired.reserve(text.size() + 8);
    std::int64_t index = 0;
    while (index < length) {
        const std::int64_t start = index;
        UChar32 codePoint = 0;
        // On ill-formed input the macro moves index past the bad bytes and yields a negative code
        // point, so each maximal bad run becomes one replacement; good sequences are copied as
        // their original bytes.
        U8_NEXT(bytes, index, length, codePoint);
        if (codePoint < 0) {
            repaired += kReplacement;
        } else {
            repaired.append(text.data() + start, static_cast<std::size_t>(index - start));
        }
    }
    return repaired;
}

}  // namespace quorvel
