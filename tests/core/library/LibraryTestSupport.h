#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fakes/TestEnvironment.h"
#include "library/Prompt.h"

namespace quorvel {

// A prompt with the values every creator passes, and the given title and content.
inline Prompt makePrompt(TestEnvironment& env, std::string title, std::string content) {
    return Prompt(env.uuids, env.uuids.newUuid(), std::move(title), std::move(content), {}, std::nullopt,
                  Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                  env.clock.now(), 0, {}, 0);
}

// Two texts of 16 printable bytes each that std::hash<std::string>, a hash whose seed is
// fixed and known, takes alike: another program may write such a text, made in
// milliseconds, over its partner.
struct TextsAlike {
    const char* first;
    const char* second;
};
inline constexpr TextsAlike kTextsAlikeUnderAFixedHash[] = {{"SQieMVSDyUZjZSR3", "guYHT5WVun0d8OIL"},
                                                            {"wbr36THL74UNIf4k", "k04PkgUCz2UxNHs5"}};

// The stored form of a prompt, an enhancement or a variable, as a JSON value.
template <typename Record>
Json jsonOf(const Record& record) {
    return parseJson(record.jsonText()).value_or(Json());
}

// The stored form of a prompt (display order 1) with members this version does not
// model at every level: the prompt ("color"), its default enhancement ("fontWeight"),
// its enhancement for "org.example.editor" ("opacity") and its variable ("hint", nested).
inline Json storedWithUnknownMembers(TestEnvironment& env, std::string title) {
    Prompt prompt = makePrompt(env, std::move(title), "Dear {{name}}");
    prompt.displayOrder = 1;
    prompt.perAppEnhancements.emplace("org.example.editor", Enhancement::standard(PlacementMode::top));
    Json object = jsonOf(prompt);
    object["color"] = "#FF8800";
    object["defaultEnhancement"]["fontWeight"] = "bold";
    object["perAppEnhancements"]["org.example.editor"]["opacity"] = 0.5;
    object["variables"][0]["hint"] = {{"shown", true}, {"lines", {1, 2.5, nullptr, "three", Json::object()}}};
    return object;
}

// The lines reportDataProblem prints while this lives, instead of standard error.
struct PrintedDataProblems {
    std::vector<std::string> lines;

    PrintedDataProblems() {
        setDataProblemOutput([this](const std::string& line) { lines.push_back(line); });
    }
    ~PrintedDataProblems() { setDataProblemOutput(nullptr); }
    PrintedDataProblems(const PrintedDataProblems&) = delete;
    PrintedDataProblems& operator=(const PrintedDataProblems&) = delete;

    bool contains(std::string_view text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

inline std::vector<std::string> variableNames(const std::vector<Variable>& variables) {
    std::vector<std::string> names;
    for (const Variable& variable : variables) names.push_back(variable.name());
    return names;
}

}  // namespace quorvel
