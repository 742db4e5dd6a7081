#include "common/LineBreaks.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <utility>

#include "common/UnicodeText.h"

namespace quorvel {

namespace {

constexpr char32_t kNextLine = 0x0085;
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;

// The character that begins at `offset` of the UTF-8 `text`, and the offset after it; a
// negative character where the bytes are no character.
std::pair<UChar32, std::size_t> characterAt(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto next = static_cast<std::int64_t>(offset);
    UChar32 character;
    U8_NEXT(bytes, next, static_cast<std::int64_t>(text.size()), character);
    return {character, static_cast<std::size_t>(next)};
}

// A C0 or C1 control character, or DEL: each is drawn as a box, or breaks the line, in a
// one-line view. A tab is left out: the preview shows it as a space.
bool isControlOtherThanTab(UChar32 character) {
    return (character >= 0 && character < 0x20 && character != '\t') || (character >= 0x7F && character <= 0x9F);
}

// The number of bytes at `offset` that a one-line preview shows as one break: a line break,
// or a control character.
std::size_t previewBreakLength(std::string_view text, std::size_t offset) {
    if (const std::size_t length = lineBreakLength(text, offset)) return length;
    if (offset >= text.size()) return 0;
    const auto [character, next] = characterAt(text, offset);
    return isControlOtherThanTab(character) ? next - offset : 0;
}

}  // namespace

bool isLineBreak(char32_t character) {
    return character == '\n' || character == '\r' || character == kNextLine || character == kLineSeparator ||
           character == kParagraphSeparator;
}

bool endsParagraph(char32_t character) {
    return character == '\n' || character == '\r' || character == kParagraphSeparator;
}

std::size_t lineBreakLength(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return 0;
    auto [character, next] = characterAt(text, offset);
    if (character < 0 || !isLineBreak(static_cast<char32_t>(character))) return 0;
    if (character == '\r' && next < text.size() && text[next] == '\n') ++next;
    return next - offset;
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

std::string linesPreview(std::string_view text) {
    std::size_t offset = 0;
    while (const std::size_t length = previewBreakLength(text, offset)) offset += length;
    std::string preview;
    preview.reserve(text.size() - offset);
    while (offset < text.size()) {
        if (const std::size_t length = previewBreakLength(text, offset)) {
            preview += '\n';
            offset += length;
        } else {
            preview += text[offset++];
        }
    }
    return preview;
}

std::string oneLinePreview(std::string_view text) {
    std::string preview = linesPreview(text);
    for (char& byte : preview) {
        if (byte == '\n' || byte == '\t') byte = ' ';
    }
    return preview;
}

std::string previewInSentence(std::string_view name, std::size_t maxCharacters) {
    const std::string preview = oneLinePreview(name);
    const std::string_view kept = leadingCharacters(preview, maxCharacters);
    return kept.size() == preview.size() ? preview : std::string(kept) + "\u2026";
}

}  // namespace quorvel
