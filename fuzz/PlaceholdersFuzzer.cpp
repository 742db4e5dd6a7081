// Renders a prompt's content with variables and values all taken from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fakes/FakeClock.h"
#include "fakes/FakeDateText.h"
#include "library/PlaceholderRenderer.h"

// FuzzedDataProvider splits each input into a count of zero to eight, then a name and a value per
// variable, then the rest as content. Once the bytes run out, the strings come back empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    FuzzedDataProvider input(data, size);
    std::vector<Variable> variables;
    std::map<std::string, std::string> values;
    const auto count = input.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < count; ++i) {
        std::string name = input.ConsumeRandomLengthString(32);
        // A repeated name keeps one value in the map but two entries in the vector.
        values[name] = input.ConsumeRandomLengthString(64);
        variables.emplace_back(std::to_string(i), std::move(name), VariableType::text, std::nullopt,
                               input.ConsumeRandomLengthString(64), std::nullopt, true);
    }
    const std::string content = input.ConsumeRemainingBytesAsString();
    renderPlaceholders(content, variables, values, FakeDateText(), FakeClock());
    return 0;
}
