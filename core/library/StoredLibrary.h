#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/Prompt.h"

namespace quorvel {

// The library as stored: compact JSON text of an array of prompts.

// What a stored library held: the prompts that could be read and why the others could not.
struct DecodedLibrary {
    std::vector<Prompt> prompts;
    // One line per stored prompt that could not be read, or the one reason why nothing could be.
    std::vector<std::string> problems;
    // The id each stored prompt that could not be read names, where it names one.
    std::vector<std::optional<std::string>> unreadIds;
    // Nothing could be read from it: not a JSON array, or an array none of whose prompts could be read.
    bool unreadable = false;
    // Invalid UTF-8 in it, or a lone surrogate escape (which names no character either),
    // was replaced before it could be read.
    bool repairedUtf8 = false;
};

// The stored form of a library, and one line per prompt that had to be left out of it.
struct EncodedLibrary {
    std::string text;
    std::vector<std::string> leftOut;
};

// A prompt that could not be read back (a date that is not a finite number, an id that
// is no UUID) is left out.
EncodedLibrary encodePrompts(const std::vector<Prompt>& prompts);
EncodedLibrary encodePrompts(const std::vector<const Prompt*>& prompts);
// Reads prompt by prompt: a prompt that cannot be read, a number beyond double range in
// one of its fields or values nested beyond maxJsonNesting among them, is set aside
// alone. Invalid UTF-8 and lone surrogate escapes are repaired first. Where `keep` is
// given, only the prompts it answers true for are kept.
DecodedLibrary decodePrompts(std::string_view text, const std::function<bool(const Prompt&)>& keep = {});

}  // namespace quorvel
