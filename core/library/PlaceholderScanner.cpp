#include "library/PlaceholderScanner.h"

#include <unicode/utf8.h>

#include <cstdint>

#include "common/UnicodeText.h"

namespace quorvel {

namespace {

// The end of the run of word characters that starts at `from`.
std::size_t endOfName(std::string_view text, std::size_t from) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    auto index = static_cast<std::int64_t>(from);
    while (index < length) {
        const std::int64_t start = index;
        UChar32 codePoint = 0;
        U8_NEXT(bytes, index, length, codePoint);
        if (!isWordCharacter(codePoint)) return static_cast<std::size_t>(start);
    }
    return text.size();
}

}  // namespace

std::vector<PlaceholderMatch> findPlaceholders(std::string_view text) {
    std::vector<PlaceholderMatch> matches;
    // The next "}" at or after some position. Attempts start at rising positions, so
    // this search only ever moves forward: the whole scan stays linear even for a long
    // choices text without a closing brace.
    std::size_t nextCloseBrace = 0;
    bool closeBraceSearched = false;
    auto closeBraceFrom = [&](std::size_t from) {
        if (!closeBraceSearched || nextCloseBrace < from) {
            nextCloseBrace = text.find('}', from);
            closeBraceSearched = true;
        }
        return nextCloseBrace;
    };

    std::size_t position = text.find("{{");
    while (position != std::string_view::npos) {
        const std::size_t nameBegin = position + 2;
        const std::size_t nameEnd = endOfName(text, nameBegin);
        bool matched = false;
        if (nameEnd > nameBegin) {
            PlaceholderMatch match;
            match.begin = position;
            match.name = text.substr(nameBegin, nameEnd - nameBegin);
            if (text.compare(nameEnd, 2, "}}") == 0) {
                match.end = nameEnd + 2;
                matched = true;
            } else if (nameEnd < text.size() && text[nameEnd] == '|') {
                const std::size_t choicesBegin = nameEnd + 1;
                const std::size_t close = closeBraceFrom(choicesBegin);
                if (close != std::string_view::npos && close > choicesBegin && text.compare(close, 2, "}}") == 0) {
                    match.choices = text.substr(choicesBegin, close - choicesBegin);
                    match.end = close + 2;
                    matched = true;
                }
            }
            if (matched) {
                matches.push_back(match);
                position = text.find("{{", match.end);
                continue;
            }
        }
        position = text.find("{{", position + 1);
    }
    return matches;
}

}  // namespace quorvel
