// Filters the built-in prompts with the input as the palette's search text, in both orders.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fakes/FakeClock.h"
#include "fakes/FakeMainLoop.h"
#include "fakes/FakeUuidSource.h"
#include "fakes/InMemoryPreferences.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptSearchService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    // The statics are built once per process, so each input spends its time filtering rather than
    // setting up. They are initialised in declaration order, which constructs clock before loop
    // takes its address.
    static FakeClock clock;
    static FakeMainLoop loop(&clock);
    static FakeUuidSource uuids;
    static InMemoryPreferences preferences(loop);
    static const std::vector<Prompt> prompts = BuiltInPrompts(uuids, clock).prompts();
    static const PromptSearchService search(clock, preferences);

    const std::string_view query(reinterpret_cast<const char*>(data), size);
    for (const auto mode : {PaletteSortMode::smart, PaletteSortMode::manual}) search.filterPrompts(prompts, query, mode);
    return 0;
}
