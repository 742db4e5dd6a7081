#pragma once

#include <cstddef>
#include <vector>

#include "fakes/TestEnvironment.h"
#include "library/Prompt.h"

namespace quorvel {

// The words a generated library is written in.
enum class LibraryScript { english, accented, cjk, emoji };

// A library that looks like a real one, only larger: short titles, a few sentences of
// content, three tags, a category, uses spread over the last two weeks, every 50th
// prompt archived. The same count gives the same library.
std::vector<Prompt> generateLibrary(TestEnvironment& env, std::size_t count,
                                    LibraryScript script = LibraryScript::english);

}  // namespace quorvel
