#include "GeneratedLibrary.h"

#include <random>
#include <string>

namespace quorvel {
namespace {

const std::vector<std::string> kWords = {
    "analyze",  "review",  "design",   "test",      "refactor",   "explain", "debug",     "document", "optimize",
    "security", "pattern", "system",   "trade-off", "constraint", "edge",    "case",      "clean",    "code",
    "quality",  "step",    "reason",   "plan",      "prototype",  "api",     "error",     "handling", "coverage",
    "profile",  "measure", "critique", "teach",     "structure",  "module",  "interface", "contract", "state",
    "cache",    "thread",  "memory",   "latency",   "failure",    "recover", "validate",  "input",    "output"};
const std::vector<std::string> kCategories = {"Deep Thinking", "Code Quality", "Testing",     "Debugging",
                                              "Review",        "Architecture", "Performance", "Security",
                                              "Documentation", "Productivity"};

std::string sentence(std::mt19937& random, int words) {
    std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0) text += ' ';
        text += kWords[pick(random)];
    }
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

}  // namespace

std::vector<Prompt> generateLibrary(TestEnvironment& env, std::size_t count) {
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_int_distribution<std::size_t> word(0, kWords.size() - 1);
    std::uniform_int_distribution<std::size_t> category(0, kCategories.size() - 1);
    std::uniform_int_distribution<int> uses(0, 40);
    std::uniform_real_distribution<double> hoursAgo(0.0, 24.0 * 14);
    std::vector<Prompt> prompts;
    prompts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Date now = env.clock.now();
        Prompt prompt(env.uuids, env.uuids.newUuid(), sentence(random, 3), sentence(random, 25),
                      {kWords[word(random)], kWords[word(random)], kWords[word(random)]}, kCategories[category(random)],
                      Enhancement::standard(PlacementMode::cursor), false, i % 50 == 0, std::nullopt, now,
                      now.addingSeconds(-3600.0 * hoursAgo(random)), uses(random), {}, static_cast<std::int64_t>(i));
        prompts.push_back(std::move(prompt));
    }
    env.loop.runUntilIdle();
    return prompts;
}

}  // namespace quorvel
