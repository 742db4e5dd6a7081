// Decodes arbitrary bytes as a stored library (prompts.json), then encodes what was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/PromptPersistenceService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvel::PromptPersistenceService;
    const auto decoded = decodePrompts(std::string_view(reinterpret_cast<const char*>(data), size));
    encodePrompts(decoded.prompts);
    return 0;
}
