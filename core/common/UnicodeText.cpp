/*
 * Implements the Unicode text rules with ICU and puts an ASCII check in front of the costlier
 * paths: normalization, equality, character counting and folding all short-circuit when every byte
 * is below 0x80. Normalization uses the shared NFC instance, and grapheme work runs a root-locale
 * character break iterator over the UTF-8 through UText.
 */
#include "common/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace quorvel {

namespace {

const icu::Normalizer2* nfc() {
    UErrorCode status = U_ZERO_ERROR;
    // A null result makes canonicalForm return its input unchanged.
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool isAscii(std::string_view text) {
    // Eight bytes at a time: the search asks this of every text at every keystroke.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    // An 11-byte text tests bytes 0-7 in one masked word, then bytes 8-10 one at a time; memcpy
    // avoids an unaligned read.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & kHighBits) != 0) return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    }
    return true;
}

bool isWordCharacter(UChar32 codePoint) {
    if (codePoint < 0) return false;
    if (u_hasBinaryProperty(codePoint, UCHAR_ALPHABETIC)) return true;
    if ((U_GET_GC_MASK(codePoint) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0) return true;
    return codePoint == 0x200C || codePoint == 0x200D;
}

bool isBlankOrTab(UChar32 codePoint) {
    // Negative code points, as failed decoding gives, are rejected before the ICU lookup.
    return codePoint == '\t' || (codePoint >= 0 && u_charType(codePoint) == U_SPACE_SEPARATOR);
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

void replaceAll(std::string& text, std::string_view target, std::string_view replacement) {
    // An empty target would match at every position without advancing, so it is a no-op.
    if (target.empty()) return;
    std::size_t found = text.find(target);
    if (found == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    // Searching on from the end of each match keeps matches disjoint: "aaa" with "aa" replaced by
    // "b" becomes "ba".
    for (; found != std::string::npos; found = text.find(target, from)) {
        result.append(text, from, found - from);
        result += replacement;
        from = found + target.size();
    }
    result.append(text, from);
    text = std::move(result);
}

std::string canonicalForm(std::string_view text) {
    const icu::Normalizer2* normalizer = nfc();
    // ASCII is already in NFC, so it and a missing normalizer return the input as is.
    if (normalizer == nullptr || isAscii(text)) return std::string(text);
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer->isNormalized(unicode, status) && U_SUCCESS(status)) return std::string(text);
    // ICU calls return at once when handed a failing status, so the quick check's status is
    // cleared before normalizing.
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = normalizer->normalize(unicode, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

bool canonicallyEqual(std::string_view first, std::string_view second) {
    if (first == second) return true;
    // Differing ASCII texts cannot become equal, since canonicalForm returns ASCII unchanged.
    if (isAscii(first) && isAscii(second)) return false;
    return canonicalForm(first) == canonicalForm(second);
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // An ill-formed byte sequence stops the trim, so it stays in the result.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // U8_PREV steps back no further than start, so the two scans never cross.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::size_t characterCount(std::string_view text) {
    if (isAscii(text)) {
        // In ASCII only a carriage return followed by a line feed joins two bytes into one character.
        std::size_t count = text.size();
        for (std::size_t i = 1; i < text.size(); ++i) {
            // For example a, CR, LF, b is four bytes and counts as three characters.
            if (text[i - 1] == '\r' && text[i] == '\n') --count;
        }
        return count;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    // The UText is closed on this path too; the fallback counts code points instead of grapheme
    // clusters.
    if (U_FAILURE(status) || !characters) {
        utext_close(utext);
        // Code points are the closest count ICU can still give.
        return static_cast<std::size_t>(
            icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
                .countChar32());
    }
    characters->setText(utext, status);
    std::size_t count = 0;
    if (U_SUCCESS(status)) {
        // Each boundary after the start ends one cluster, so counting next() calls until DONE
        // counts clusters.
        for (int32_t boundary = characters->next(); boundary != icu::BreakIterator::DONE; boundary = characters->next())
            ++count;
    }
    utext_close(utext);
    return count;
}

std::string_view leadingCharacters(std::string_view text, std::size_t count) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (characters) characters->setText(utext, status);
    // On failure the whole text is returned; otherwise end advances to each boundary in turn and
    // stays 0 when count is 0.
    std::size_t end = U_SUCCESS(status) ? 0 : text.size();
    for (std::size_t taken = 0; U_SUCCESS(status) && taken < count; ++taken) {
        const int32_t boundary = characters->next();
        if (boundary == icu::BreakIterator::DONE) break;
        end = static_cast<std::size_t>(boundary);
    }
    utext_close(utext);
    return text.substr(0, end);
}

void foldForMatching(std::string_view text, std::string& out) {
    if (isAscii(text)) {
        // ASCII is already composed, and its lowercase mapping stays within ASCII.
        out.resize(text.size());
        // The resize keeps the capacity of `out`, so repeated calls allocate only when a text is
        // longer.
        std::transform(text.begin(), text.end(), out.begin(), asciiLower);
        return;
    }
    // Lowercasing comes first and its result is normalized, so the bytes end in NFC as the header
    // promises.
    out = canonicalForm(lowercased(text));
}

}  // namespace quorvel
