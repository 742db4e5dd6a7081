/*
 * Measures UTF-8 text in code points per paragraph, so that a paste leaving any paragraph longer
 * than kMaxEditableLineLength can be refused. A paragraph ends at breaksFieldParagraph characters.
 * mayPaste relies on longestLineLength and reports a refusal through the subclass's showError.
 */
#include "editor/ContentFieldModel.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "common/LineBreaks.h"

namespace quorvel {

bool ContentFieldModel::breaksFieldParagraph(char32_t character) {
    constexpr char32_t kFrameStart = 0xFDD0;
    constexpr char32_t kFrameEnd = 0xFDD1;
    return endsParagraph(character) || character == kFrameStart || character == kFrameEnd;
}

std::size_t ContentFieldModel::longestLineLength(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    std::size_t longest = 0;
    std::size_t current = 0;
    for (std::int64_t offset = 0; offset < length;) {
        UChar32 character;
        U8_NEXT(bytes, offset, length, character);
        // U8_NEXT gives a negative value for an ill-formed sequence, which counts as one character
        // of the current paragraph rather than a break. For "ab", U+FDD0, "xyz" the result is 3.
        if (character >= 0 && breaksFieldParagraph(static_cast<char32_t>(character))) {
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    return longest;
}

bool ContentFieldModel::mayPaste(std::string_view linesAfter) {
    if (longestLineLength(linesAfter) <= kMaxEditableLineLength) return true;
    showError(kLineTooLongText);
    return false;
}

}  // namespace quorvel
