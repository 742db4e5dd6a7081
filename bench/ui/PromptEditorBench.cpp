// What the prompt editor costs on the main thread with a long content: opening it (built,
// shown and painted once, as New Prompt does with the clipboard's text) and one keystroke
// at the end of the content field until the next painted frame. The content is one line
// without spaces (the hardest to lay out), or lines of 80 or of 20,000 characters; the field
// edits lines of at most PromptEditorViewModel::kMaxEditableLineLength characters, however
// many, and shows the beginning of a content with a longer one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <memory>
#include <string>

#include "editor/PromptEditorView.h"
#include "fakes/TestEnvironment.h"

namespace quorvel {
namespace {

// `kilobytes` thousand letters, in lines of `lineLength` (the last unit of each but the last
// a line feed), or in one line when it is 0.
std::string longContent(std::int64_t kilobytes, std::int64_t lineLength) {
    std::string content;
    const std::int64_t size = kilobytes * 1000;
    content.reserve(static_cast<std::size_t>(size));
    for (std::int64_t i = 0; i < size; ++i) {
        const bool lineEnd = lineLength > 0 && i % lineLength == lineLength - 1 && i < size - 1;
        content += lineEnd ? '\n' : static_cast<char>('a' + i % 26);
    }
    return content;
}

std::unique_ptr<PromptEditorView> openEditor(TestEnvironment& env, const std::string& content) {
    Prompt prompt(env.uuids, env.uuids.newUuid(), "New Prompt", content, {}, std::nullopt,
                  Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                  env.clock.now(), 0, {}, 0);
    auto editor = std::make_unique<PromptEditorView>(
        std::move(prompt), std::vector<std::string>{}, FontSize::medium, env.uuids,
        [](const Prompt&) { return std::nullopt; }, [] {});
    editor->show();
    return editor;
}

// Arguments: kilobytes of content, line length (0: one line).
void BM_PromptEditorOpening(benchmark::State& state) {
    TestEnvironment env;
    const std::string content = longContent(state.range(0), state.range(1));
    for (auto _ : state) {
        auto editor = openEditor(env, content);
        QPixmap frame = editor->grab();
        benchmark::DoNotOptimize(frame);
    }
}

// One letter typed at the end of the content, then a painted frame.
void BM_PromptEditorKeystroke(benchmark::State& state) {
    TestEnvironment env;
    auto editor = openEditor(env, longContent(state.range(0), state.range(1)));
    auto* field = editor->findChild<QPlainTextEdit*>("prompt-content-editor");
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(field, &press);
        QPixmap frame = editor->grab();
        benchmark::DoNotOptimize(frame);
    }
}

// Lines the field edits (up to its bound) and longer ones, which it shows in part.
void openingArguments(benchmark::internal::Benchmark* benchmark) {
    for (const std::int64_t kilobytes : {10, 20, 300, 1000}) benchmark->Args({kilobytes, 0});
    benchmark->Args({1000, 80})->Args({1000, 20'000})->Unit(benchmark::kMillisecond)->Iterations(5);
}

// Lines the field edits, up to its bound.
void keystrokeArguments(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({10, 0})->Args({20, 0})->Args({20, 80})->Args({1000, 80})->Args({1000, 20'000});
    benchmark->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK(BM_PromptEditorOpening)->Apply(openingArguments);
BENCHMARK(BM_PromptEditorKeystroke)->Apply(keystrokeArguments);

}  // namespace
}  // namespace quorvel
