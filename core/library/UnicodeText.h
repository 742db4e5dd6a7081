#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// Text rules of the library that need Unicode: trimming, user-perceived length and
// the case folding of the search. All take and return UTF-8; ill-formed input is
// passed through rather than rejected.

// Removes white space and line breaks (the Unicode White_Space characters) from both ends.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);

// Replaces `out` with the text lowercased (full Unicode mapping, whatever the user's
// locale) and in canonical composed form (NFC), so that
// canonically equivalent texts give the same bytes and a plain substring search
// matches them. Reuses the capacity of `out`.
void foldForMatching(std::string_view text, std::string& out);

}  // namespace quorvel
