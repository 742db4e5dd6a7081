#include "common/LineBreaks.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "common/UnicodeText.h"

namespace quorvel {

namespace {

constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;

}  // namespace

bool isLineBreak(char32_t character) {
    return character == '\n' || character == '\r' || character == kLineSeparator || character == kParagraphSeparator;
}

bool endsParagraph(char32_t character) { return isLineBreak(character) && character != kLineSeparator; }

std::size_t lineBreakLength(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    auto next = static_cast<std::int64_t>(offset);
    UChar32 character;
    U8_NEXT(bytes, next, length, character);
    if (character < 0 || !isLineBreak(static_cast<char32_t>(character))) return 0;
    if (character == '\r' && next < length && text[static_cast<std::size_t>(next)] == '\n') ++next;
    return static_cast<std::size_t>(next) - offset;
}

std::string_view firstLineOf(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && lineBreakLength(text, end) == 0) ++end;
    return text.substr(0, end);
}

std::string replacingLineBreaks(std::string_view text, std::string_view replacement) {
    std::string replaced;
    replaced.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        if (const std::size_t length = lineBreakLength(text, offset)) {
            replaced += replacement;
            offset += length;
        } else {
            replaced += text[offset++];
        }
    }
    return replaced;
}

std::string_view withoutLeadingLineBreaks(std::string_view text) {
    while (const std::size_t length = lineBreakLength(text, 0)) text.remove_prefix(length);
    return text;
}

std::string oneLinePreview(std::string_view text) {
    std::string preview = replacingLineBreaks(withoutLeadingLineBreaks(text), " ");
    std::replace(preview.begin(), preview.end(), '\t', ' ');
    return preview;
}

std::string previewInSentence(std::string_view name, std::size_t maxCharacters) {
    const std::string preview = oneLinePreview(name);
    const std::string_view kept = leadingCharacters(preview, maxCharacters);
    return kept.size() == preview.size() ? preview : std::string(kept) + "\u2026";
}

}  // namespace quorvel
