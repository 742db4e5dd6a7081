/*
 * Implements trimming, user-perceived character counting and search folding on UTF-8. Each has a
 * byte-level fast path for pure ASCII and uses ICU otherwise. Ill-formed bytes are kept rather
 * than rejected.
 */
#include "library/UnicodeText.h"

#include "library/TextRules.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace quorvel {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Code points are decoded from the front and then from the back. The back scan never passes
// `start`, so text that is all white space gives an empty string.
std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // A negative value marks an ill-formed sequence; trimming stops there so those bytes are
        // kept.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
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
        // For example, "a\r\nb" is four bytes but three characters.
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i - 1] == '\r' && text[i] == '\n') --count;
        }
        return count;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    // Without a break iterator, grapheme clusters cannot be found, so the count falls back to code
    // points.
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
        // Each next() returns the end of one more cluster, so the count equals the number of
        // clusters; empty text gives zero.
        for (int32_t boundary = characters->next(); boundary != icu::BreakIterator::DONE; boundary = characters->next())
            ++count;
    }
    utext_close(utext);
    return count;
}

void foldForMatching(std::string_view text, std::string& out) {
    if (isAscii(text)) {
        // ASCII is already composed, and its lowercase mapping stays within ASCII.
        out.resize(text.size());
        std::transform(text.begin(), text.end(), out.begin(), asciiLower);
        return;
    }
    // Lowercasing comes first, then composition, so characters changed by lowercasing also end up
    // in NFC.
    out = canonicalForm(lowercased(text));
}

}  // namespace quorvel
