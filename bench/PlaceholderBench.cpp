// Time one paste spends filling a stored prompt's placeholders, at the worst cases the
// bounds allow: variables that double the text, chains of 10,000 variables, and steps
// over a text near the size limit that search hard or replace often. Each stays under
// about 50 ms, the work bound stopping the longest ones.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/IcuDateText.h"
#include "fakes/TestEnvironment.h"
#include "library/PlaceholderRenderer.h"

namespace quorvel {
namespace {

// One process-wide environment: the log and the clock that the library code reads.
TestEnvironment& environment() {
    static TestEnvironment env;
    return env;
}

Variable variable(std::string name, std::string lastValue) {
    return Variable(environment().uuids.newUuid(), std::move(name), VariableType::text, std::nullopt,
                    std::move(lastValue), std::nullopt, true);
}

// `count` variables named by `name`, each value the next one's placeholder; the last
// value is "end".
std::vector<Variable> chain(int count, std::string (*name)(int)) {
    std::vector<Variable> variables;
    for (int index = 0; index < count; ++index) {
        variables.push_back(variable(name(index), index + 1 < count ? "{{" + name(index + 1) + "}}" : "end"));
    }
    return variables;
}

std::string numbered(int index) { return "v" + std::to_string(index); }
// Stored names may hold any text: a long run of braces makes every search compare hard.
std::string braces(int index) { return std::string(1000, '{') + std::to_string(index); }

std::string repeated(std::string_view piece, std::size_t size) {
    std::string text;
    while (text.size() + piece.size() <= size) text += piece;
    return text;
}

void render(benchmark::State& state, const std::string& content, const std::vector<Variable>& variables) {
    TestEnvironment& env = environment();
    static IcuDateText dateText;
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = renderPlaceholders(content, variables, {}, dateText, env.clock);
        size = text.size();
        // The log entries the rendering queued are built by the main loop right after.
        env.loop.runUntilIdle();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_RenderFortySelfDoublingVariables(benchmark::State& state) {
    render(state, "{{a}}", std::vector<Variable>(40, variable("a", "{{a}}{{a}}")));
}

void BM_RenderChainOf10000Variables(benchmark::State& state) { render(state, "<{{v0}}>", chain(10000, numbered)); }

void BM_Render10000VariablesOverProse(benchmark::State& state) {
    const std::string prose = repeated("The quick brown {fox} jumps over {{the}} lazy dog. ", kMaxRenderedSize - 8);
    render(state, "<{{v0}}>" + prose, chain(10000, numbered));
}

// Each step finds its placeholder at the start, then searches and copies the rest.
void BM_Render10000VariablesOverBraces(benchmark::State& state) {
    const std::string first = "{{" + braces(0) + "}}";
    render(state, first + std::string(kMaxRenderedSize - 2 * first.size(), '{'), chain(10000, braces));
}

// Every step replaces each of 350,000 placeholders with the next one's.
void BM_Render10000VariablesReplacingEverywhere(benchmark::State& state) {
    render(state, repeated("{{v0}}", kMaxRenderedSize / 2), chain(10000, numbered));
}

void BM_RenderDatesNearTheSizeLimit(benchmark::State& state) {
    render(state, repeated("{{date}} {{time}} ", kMaxRenderedSize / 2), {});
}

// An ordinary long prompt: 1 MiB of prose holding "{{date}}" and fifteen placeholders
// whose values are remembered; steps whose placeholder is not there cost nothing.
void BM_RenderOneMegabyteWithDateAndFifteenValues(benchmark::State& state) {
    std::string content = "On {{date}}:\n";
    std::vector<Variable> variables;
    for (int index = 1; index <= 15; ++index) {
        content += repeated("The quick brown fox jumps over the lazy dog. ", 1024 * 1024 / 15);
        content += "{{field" + std::to_string(index) + "}}";
        variables.push_back(variable("field" + std::to_string(index), "value " + std::to_string(index)));
    }
    render(state, content, variables);
}

// Every step finds its placeholder at the start, then meets 2.8 million braces.
void BM_Render10000VariablesOverSingleBraces(benchmark::State& state) {
    render(state, "<{{v0}}>" + repeated("{x}", kMaxRenderedSize - 8), chain(10000, numbered));
}

// Every step finds its placeholder at the start, then copies a long run without braces.
void BM_Render10000VariablesOverOneLongName(benchmark::State& state) {
    render(state, "{{v0}}{{" + std::string(kMaxRenderedSize - 16, 'x') + "}}", chain(10000, numbered));
}

// "{{0}}", "{{1}}", ... after `content` until `names` placeholders or the size limit.
std::string withDistinctPlaceholders(std::string content, std::size_t names) {
    for (std::size_t index = 0; index < names && content.size() + 16 <= kMaxRenderedSize; ++index) {
        content += "{{" + std::to_string(index) + "}}";
    }
    return content;
}

// A prompt of 430,000 distinct placeholders and "{{date}}": far more names than the index takes.
void BM_RenderDateAmongManyDistinctPlaceholders(benchmark::State& state) {
    render(state, withDistinctPlaceholders("{{date}}", kMaxRenderedSize), {});
}

// Every step replaces one placeholder, so the index of as many names as it takes is built again.
void BM_Render10000VariablesOverAFullIndex(benchmark::State& state) {
    render(state, withDistinctPlaceholders("{{v0}}", kMaxIndexedNames - 1), chain(10000, numbered));
}

// Every step scans a text of far more names than the index takes.
void BM_Render10000VariablesAmongManyDistinctPlaceholders(benchmark::State& state) {
    render(state, withDistinctPlaceholders("{{v0}}", kMaxRenderedSize), chain(10000, numbered));
}

BENCHMARK(BM_RenderFortySelfDoublingVariables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderChainOf10000Variables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render10000VariablesOverProse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render10000VariablesOverBraces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render10000VariablesReplacingEverywhere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderDatesNearTheSizeLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderOneMegabyteWithDateAndFifteenValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render10000VariablesOverSingleBraces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render10000VariablesOverOneLongName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderDateAmongManyDistinctPlaceholders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render10000VariablesOverAFullIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render10000VariablesAmongManyDistinctPlaceholders)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
