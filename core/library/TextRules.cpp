/*
 * Gives the library's Unicode text rules through ICU: which code points count as word characters
 * or blanks, root-locale lowercasing, plain substring replacement, and comparison and hashing
 * under canonical composition (NFC). canonicalForm is the core of the last three. It skips ICU for
 * ASCII and already-normalized text, and returns the input unchanged when ICU fails. As a result,
 * canonicallyEqual and canonicalHash agree: texts that compare equal hash equally.
 */
#include "library/TextRules.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <functional>

namespace quorvel {

namespace {

// Null when ICU cannot supply the NFC instance; canonicalForm then uses the text as given.
const icu::Normalizer2* nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

bool isAscii(std::string_view text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
    return true;
}

}  // namespace

// A negative code point, as from ill-formed UTF-8, is never a word character. Alphabetic letters,
// combining marks, decimal digits and connector punctuation such as the underscore count, as do
// the zero width non-joiner and joiner.
bool isWordCharacter(UChar32 codePoint) {
    if (codePoint < 0) return false;
    if (u_hasBinaryProperty(codePoint, UCHAR_ALPHABETIC)) return true;
    if ((U_GET_GC_MASK(codePoint) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0) return true;
    return codePoint == 0x200C || codePoint == 0x200D;
}

// Only the tab and the space separators (category Zs) count. A line feed is a control character,
// so it is no blank.
bool isBlankOrTab(UChar32 codePoint) {
    return codePoint == '\t' || (codePoint >= 0 && u_charType(codePoint) == U_SPACE_SEPARATOR);
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

// An empty target leaves the text as it is, since it would match at every position. The search
// resumes after each inserted replacement, so replacing "a" with "aa" in "aa" gives "aaaa" and
// never loops.
void replaceAll(std::string& text, std::string_view target, std::string_view replacement) {
    if (target.empty()) return;
    std::size_t found = text.find(target);
    if (found == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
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
    // ASCII is already in NFC, so it needs no conversion.
    if (normalizer == nullptr || isAscii(text)) return std::string(text);
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    UErrorCode status = U_ZERO_ERROR;
    // A quick check spares building a normalized copy when the text is already composed.
    if (normalizer->isNormalized(unicode, status) && U_SUCCESS(status)) return std::string(text);
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = normalizer->normalize(unicode, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

bool canonicallyEqual(std::string_view first, std::string_view second) {
    if (first == second) return true;
    // Two different ASCII texts are their own canonical forms, so they can never be equivalent.
    if (isAscii(first) && isAscii(second)) return false;
    return canonicalForm(first) == canonicalForm(second);
}

std::size_t canonicalHash(std::string_view text) { return std::hash<std::string>{}(canonicalForm(text)); }

}  // namespace quorvel
