#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "library/Variable.h"
#include "platform/Clock.h"
#include "platform/DateText.h"

namespace quorvel {

// The largest text renderPlaceholders makes, in bytes.
inline constexpr std::size_t kMaxRenderedSize = 4 * 1024 * 1024;

// Fills the placeholders of `content` in one pass: each "{{name}}" of `content` is replaced
// once, and the text a value brings is never searched for placeholders. A variable's name
// takes its value from `values`, else from the first variable of that name with a last
// value; then "{{clipboard}}" and "{{selection}}" take theirs from `values`, and
// "{{date}}" (medium date style) and "{{time}}" (short time style) the current ones.
// Other placeholders stay as written. A text that would be larger than kMaxRenderedSize
// filled is not filled: `content` comes back as it is, and the log says why. Never fails.
std::string renderPlaceholders(const std::string& content, const std::vector<Variable>& variables,
                               const std::map<std::string, std::string>& values, const DateText& dateText,
                               const Clock& clock);

}  // namespace quorvel
