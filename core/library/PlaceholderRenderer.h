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
// The most work one rendering may do, in bytes read and written, whatever its variables
// repeat or chain. Each version of the text is read once to index its placeholders; a step
// whose placeholder is not there costs nothing more, one that replaces it pays for the
// copy it makes. A text of more than kMaxIndexedNames names is not indexed but read again
// for each step's placeholder. A placeholder found or replaced counts
// kRenderReplacementCost bytes more, a name indexed (a table entry and a list)
// kRenderIndexNameCost. A byte that may be compared several times counts
// kRenderSearchCost: each brace met while finding placeholders, each byte searched for a
// name that holds braces. Keeps a paste from holding the main loop (about 20 ms at most;
// see bench/PlaceholderBench.cpp).
inline constexpr std::size_t kMaxRenderWork = 64 * 1024 * 1024;
inline constexpr std::size_t kRenderReplacementCost = 64;
inline constexpr std::size_t kRenderSearchCost = 8;
inline constexpr std::size_t kRenderIndexNameCost = 512;
inline constexpr std::size_t kMaxIndexedNames = 4096;

// Fills the placeholders of `content` in steps, each replacing every occurrence of one
// literal text in what the step before made, so a value's own placeholders are filled by
// the steps after it: each variable's "{{name}}" in list order, from `values` or else its
// last value (without either, no step); then "{{clipboard}}" and "{{selection}}" when
// `values` has them; then "{{date}}" (medium date style) and "{{time}}" (short time
// style). Other placeholders stay as written. Should a step make the text larger than
// kMaxRenderedSize, or the steps together cost more than kMaxRenderWork, `content` comes
// back as it is, and the log says why. Never fails.
std::string renderPlaceholders(const std::string& content, const std::vector<Variable>& variables,
                               const std::map<std::string, std::string>& values, const DateText& dateText,
                               const Clock& clock);

}  // namespace quorvel
