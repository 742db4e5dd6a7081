// What the Organization tab costs on screen over generated libraries: building the whole
// tab with its table and painting it, and one row's change (a favourite toggled, a prompt
// archived) from the library's change to the painted frame, with the table scrolled down.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include "GeneratedLibrary.h"
#include "fakes/OrganizationTestbed.h"
#include "organization/OrganizationTabModel.h"
#include "settings/organization/OrganizationSettingsTab.h"
#include "settings/organization/PromptTableView.h"

namespace quorvel {
namespace {

struct Library : OrganizationTestbed {
    explicit Library(std::size_t count) : OrganizationTestbed({}) {
        store.prompts.set(generateLibrary(env, count));
        env.loop.advance(PromptStore::kSaveDelay);
    }
    void settle() {
        env.loop.runUntilIdle();
        QApplication::processEvents();
    }
};

std::unique_ptr<OrganizationSettingsTab> showTab(Library& library) {
    auto tab = std::make_unique<OrganizationSettingsTab>(library.store, library.env.loop, library.env.clock,
                                                         library.env.uuids, [] { return FontSize::medium; });
    tab->resize(900, 600);
    tab->show();
    return tab;
}

// Opening the tab: the model, the table of every prompt, the layout and the first frame.
void BM_OrganizationTabBuild(benchmark::State& state) {
    Library library(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto tab = showTab(library);
        QPixmap frame = tab->grab();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        tab.reset();
        library.settle();
        state.ResumeTiming();
    }
}

// One row changes while the table is scrolled to its middle: the store's change, the
// tab's redraw on the next loop turn (rows compared and updated in place, or the table
// reset when a row leaves it) and the painted frame.
void BM_OrganizationRowChange(benchmark::State& state) {
    Library library(static_cast<std::size_t>(state.range(0)));
    const bool archive = state.range(1) != 0;
    auto tab = showTab(library);
    library.settle();
    QScrollBar& scroll = *tab->table().verticalScrollBar();
    scroll.setValue(scroll.maximum() / 2);
    const int position = scroll.value();
    const std::string id = library.store.prompts.get()[library.store.prompts.get().size() / 2].id();
    for (auto _ : state) {
        if (archive) {
            tab->model().toggleArchived(id);
        } else {
            tab->model().toggleFavorite(id);
        }
        library.env.loop.runUntilIdle();
        QPixmap frame = tab->grab();
        benchmark::DoNotOptimize(frame);
    }
    if (scroll.value() != position) state.SkipWithError("the scroll position moved");
}

BENCHMARK(BM_OrganizationTabBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrganizationRowChange)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"prompts", "archive"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
