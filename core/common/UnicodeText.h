#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <unicode/umachine.h>

namespace quorvel {

// Text rules that need Unicode, all from ICU. They take and return UTF-8; ill-formed
// input is passed through rather than rejected.

// A letter (any alphabetic character), combining mark, decimal digit, connector
// punctuation (such as "_"), ZWNJ or ZWJ: the characters a placeholder name is made of.
bool isWordCharacter(UChar32 codePoint);
// A space separator (general category Zs) or a tab; not a line break.
bool isBlankOrTab(UChar32 codePoint);

// True when every byte is below 0x80: ASCII, which needs none of the rules below.
bool isAscii(std::string_view text);

// Full lowercase mapping, independent of the user's language.
std::string lowercased(std::string_view text);

// Every occurrence of `target` (exact bytes, not empty) replaced by `replacement`,
// from left to right; replacements are not searched again.
void replaceAll(std::string& text, std::string_view target, std::string_view replacement);

// Canonically equivalent texts ("é" precomposed or as "e" + combining accent) are the
// same text for the records' equality and hashing.
std::string canonicalForm(std::string_view text);
bool canonicallyEqual(std::string_view first, std::string_view second);

// Removes white space and line breaks (the Unicode White_Space characters) from both ends.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);
// The first `count` user-perceived characters of `text` (all of it when it holds fewer).
std::string_view leadingCharacters(std::string_view text, std::size_t count);

// Replaces `out` with the text lowercased (full Unicode mapping, whatever the user's
// locale) and in canonical composed form (NFC), so that
// canonically equivalent texts give the same bytes and a plain substring search
// matches them. Reuses the capacity of `out`.
void foldForMatching(std::string_view text, std::string& out);

}  // namespace quorvel
