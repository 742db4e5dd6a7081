#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// True when `text` is well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUtf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD, one replacement per
// maximal ill-formed subpart. Text from outside (the clipboard, a stored file) passes
// through here where it enters, so that nothing later fails on it.
std::string repairedUtf8(std::string_view text);

}  // namespace quorvel
