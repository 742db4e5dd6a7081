#pragma once

#include <map>
#include <string>
#include <vector>

#include "library/Variable.h"
#include "platform/Clock.h"
#include "platform/DateText.h"

namespace quorvel {

// Fills the placeholders of `content`, each step replacing literal text in the result of
// the one before: every variable's "{{name}}" (from `values`, else its last value), then
// "{{clipboard}}" and "{{selection}}" when `values` has them, then "{{date}}" (medium
// date style) and "{{time}}" (short time style). Never fails.
std::string renderPlaceholders(const std::string& content, const std::vector<Variable>& variables,
                               const std::map<std::string, std::string>& values, const DateText& dateText,
                               const Clock& clock);

}  // namespace quorvel
