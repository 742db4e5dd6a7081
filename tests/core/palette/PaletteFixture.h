#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/FakePaletteWindows.h"
#include "fakes/PaletteTestbed.h"

namespace quorvel {

// A library of the given prompts (no built-in ones), the settings, the palette
// selection and a palette model whose actions are recorded.
class PaletteFixture : public ::testing::Test, protected PaletteTestbed {
protected:
    PaletteFixture() {
        store.prompts.set({});
        // Only the events of the test itself count.
        env.loop.advance(AnalyticsService::handOverDelay);
        env.analyticsClient.captured.clear();
    }

    const Prompt& addPrompt(const std::string& title, const std::string& content = "", bool archived = false) {
        Prompt prompt(env.uuids, env.uuids.newUuid(), title, content, {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, archived, std::nullopt, env.clock.now(),
                      env.clock.now(), 0, {}, static_cast<std::int64_t>(store.prompts.get().size()));
        EXPECT_TRUE(store.addPrompt(prompt).accepted());
        return store.prompts.get().back();
    }

    // A model like the coordinator builds, shortcuts spelled by their display string.
    std::unique_ptr<PaletteViewModel> makeModel(bool withNewPrompt = true) {
        PaletteViewModel::Actions actions{
            [this](const Prompt& prompt) { inserted.push_back(prompt.title); },
            [this] { ++dismissed; },
            withNewPrompt ? std::function<void()>([this] { ++newPrompts; }) : nullptr,
        };
        return std::make_unique<PaletteViewModel>(
            store, controller, settings, env.loop, std::move(actions),
            [](const KeyboardShortcut& shortcut) { return shortcut.displayString(); });
    }

    std::vector<std::string> titles(const PromptRefs& prompts) const {
        std::vector<std::string> result;
        for (const Prompt* prompt : prompts) result.push_back(prompt->title);
        return result;
    }

    std::vector<std::string> inserted;
    int dismissed = 0;
    int newPrompts = 0;
};

}  // namespace quorvel
