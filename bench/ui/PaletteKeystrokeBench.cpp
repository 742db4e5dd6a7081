// What the palette costs on screen, offscreen, over generated libraries: opening it (a
// new model and panel, shown and painted once, as every opening builds them), and one
// keystroke (the search text changes, the list is filtered and ordered, the list view lays
// out its rows again and the panel is painted).
#include <benchmark/benchmark.h>

#include <QListView>
#include <QPixmap>
#include <map>

#include "GeneratedLibrary.h"
#include "fakes/PaletteTestbed.h"
#include "foundation/ShortcutLabel.h"
#include "palette/PaletteGeometry.h"
#include "palette/PalettePanelWidget.h"
#include "palette/PaletteView.h"
#include "palette/PaletteViewModel.h"

namespace quorvel {
namespace {

// A library of `count` prompts, and a palette over it opened on request.
struct OpenPalette : PaletteTestbed {
    explicit OpenPalette(std::size_t count) {
        store.prompts.set(generateLibrary(env, count));
        env.loop.runUntilIdle();
        open();
    }

    // Builds a new model and panel, as an opening does, and shows them.
    void open() {
        panel.reset();
        model = makeModel({[](const Prompt&) {}, [] {}, [] {}},
                          [](const KeyboardShortcut& shortcut) { return shortcutLabel(shortcut); });
        const Size size = paletteSize(FontSize::medium);
        panel =
            std::make_unique<PalettePanelWidget>(*model, QSize(qRound(size.width), qRound(size.height)), false, true);
        panel->show();
        model->appear();
    }

    std::unique_ptr<PaletteViewModel> model;
    std::unique_ptr<PalettePanelWidget> panel;
};

// One opening per iteration: the model filters the library, the panel and its widgets are
// built, shown and painted once; the panel of the previous opening goes first.
void BM_PaletteOpening(benchmark::State& state) {
    OpenPalette palette(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        palette.open();
        QPixmap frame = palette.panel->grab();
        benchmark::DoNotOptimize(frame);
        palette.env.loop.runUntilIdle();
    }
}

BENCHMARK(BM_PaletteOpening)->Arg(25)->Arg(10000)->Unit(benchmark::kMillisecond);

// Typing "pro" and deleting back, one keystroke per iteration: each one filters, resets
// the list model, lays the list out and paints the whole panel, as the next frame would.
void BM_PaletteKeystroke(benchmark::State& state) {
    OpenPalette palette(static_cast<std::size_t>(state.range(0)));
    const char* texts[] = {"p", "pr", "pro", "pr"};
    QListView& list = *palette.panel->view().listView();
    std::size_t step = 0;
    for (auto _ : state) {
        palette.model->setSearchText(texts[step++ % 4]);
        list.doItemsLayout();
        QPixmap frame = palette.panel->grab();
        benchmark::DoNotOptimize(frame);
        palette.env.loop.runUntilIdle();
    }
    state.counters["rows"] = static_cast<double>(palette.model->rows().size());
}

BENCHMARK(BM_PaletteKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
