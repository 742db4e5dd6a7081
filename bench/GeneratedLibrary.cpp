/*
 * Builds synthetic prompt libraries for the benchmarks. Each prompt's title, content, tags,
 * category, use count and age are drawn from one of four word lists with a Mersenne Twister seeded
 * by the requested count. The same count and script therefore give the same texts and numbers,
 * while the ids and the timestamps come from the environment's UUID source and clock.
 */
#include "GeneratedLibrary.h"

#include <random>
#include <string>

namespace quorvel {
namespace {

const std::vector<std::string> kEnglishWords = {
    "analyze",  "review",  "design",   "test",      "refactor",   "explain", "debug",     "document", "optimize",
    "security", "pattern", "system",   "trade-off", "constraint", "edge",    "case",      "clean",    "code",
    "quality",  "step",    "reason",   "plan",      "prototype",  "api",     "error",     "handling", "coverage",
    "profile",  "measure", "critique", "teach",     "structure",  "module",  "interface", "contract", "state",
    "cache",    "thread",  "memory",   "latency",   "failure",    "recover", "validate",  "input",    "output"};
const std::vector<std::string> kAccentedWords = {
    "Résumé",   "café",   "élève",   "naïve",      "façade",   "Straße", "Übersicht", "Ärger",   "prüfen",
    "größe",    "réseau", "système", "données",    "même",     "très",   "à",         "déjà",    "où",
    "Español",  "niño",   "año",     "canción",    "corazón",  "acción", "análisis",  "código",  "página",
    "Ελληνικά", "λόγος",  "κώδικας", "Δοκιμή",     "ÉTÉ",      "Noël",   "über",      "schön",   "fünf",
    "crème",    "brûlée", "Øre",     "smørrebrød", "Ångström", "Łódź",   "Škoda",     "čeština", "procès"};
const std::vector<std::string> kCjkWords = {
    "测试",       "设计",     "代码",   "审查",       "重构",     "解释",   "调试", "文档", "优化",
    "安全",       "模式",     "系统",   "约束",       "质量",     "步骤",   "原因", "计划", "原型",
    "エラー",     "処理",     "テスト", "プロンプト", "レビュー", "コード", "設計", "説明", "最適化",
    "キャッシュ", "スレッド", "メモリ", "遅延",       "失敗",     "回復",   "検証", "入力", "出力",
    "분석",       "검토",     "설계",   "테스트",     "코드",     "문서",   "보안", "품질", "계획"};
// Mixed into the English words: single code points, a variation sequence, ZWJ sequences
// and a skin-tone modifier.
const std::vector<std::string> kEmoji = {
    "🚀", "🐛", "✨", "📝", "🔥", "✅", "⚠️", "💡", "🧪", "👩‍💻", "🏳️‍🌈", "👍🏽", "🎉", "📦", "🔒"};
const std::vector<std::string> kCategories = {"Deep Thinking", "Code Quality", "Testing",     "Debugging",
                                              "Review",        "Architecture", "Performance", "Security",
                                              "Documentation", "Productivity"};

// Picks the word list for a script. The emoji list is built once, on first use: the 45 English
// words followed by the 15 emoji, 60 entries in all.
const std::vector<std::string>& wordsOf(LibraryScript script) {
    switch (script) {
        case LibraryScript::english: return kEnglishWords;
        case LibraryScript::accented: return kAccentedWords;
        case LibraryScript::cjk: return kCjkWords;
        case LibraryScript::emoji: {
            static const std::vector<std::string> words = [] {
                std::vector<std::string> mixed = kEnglishWords;
                mixed.insert(mixed.end(), kEmoji.begin(), kEmoji.end());
                return mixed;
            }();
            return words;
        }
    }
    // Reached only for a value outside the enumeration.
    return kEnglishWords;
}

// Draws `count` words with repetition and joins them with single spaces. Only an ASCII lowercase
// first byte is capitalized, so "debug cache api" becomes "Debug cache api." while accented and
// CJK words keep their case.
std::string sentence(std::mt19937& random, const std::vector<std::string>& words, int count) {
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += words[pick(random)];
    }
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

}  // namespace

std::vector<Prompt> generateLibrary(TestEnvironment& env, std::size_t count, LibraryScript script) {
    const std::vector<std::string>& words = wordsOf(script);
    // The seed is the count truncated to `unsigned`, which is what makes the output repeat for the
    // same count.
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
    std::uniform_int_distribution<std::size_t> category(0, kCategories.size() - 1);
    std::uniform_int_distribution<int> uses(0, 40);
    // The age is up to 336 hours, that is, 14 days.
    std::uniform_real_distribution<double> hoursAgo(0.0, 24.0 * 14);
    std::vector<Prompt> prompts;
    prompts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The clock is read again for each prompt.
        const Date now = env.clock.now();
        // Each title has 3 words, each content 25 words and each prompt 3 tags. Prompts 0, 50, 100
        // and so on get `true` for the flag on `i % 50 == 0`, so a 25-prompt library has only
        // prompt 0 flagged. The index is passed as the last argument.
        Prompt prompt(env.uuids, env.uuids.newUuid(), sentence(random, words, 3), sentence(random, words, 25),
                      {words[word(random)], words[word(random)], words[word(random)]}, kCategories[category(random)],
                      Enhancement::standard(PlacementMode::cursor), false, i % 50 == 0, std::nullopt, now,
                      now.addingSeconds(-3600.0 * hoursAgo(random)), uses(random), {}, static_cast<std::int64_t>(i));
        prompts.push_back(std::move(prompt));
    }
    // Runs whatever building the prompts posted to the test loop before the library is returned.
    env.loop.runUntilIdle();
    return prompts;
}

}  // namespace quorvel
