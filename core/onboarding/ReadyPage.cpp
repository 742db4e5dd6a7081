/*
 * Builds the last onboarding page's texts on demand from the prompt store and the shortcut table.
 * Nothing is cached, so each getter reflects the current library and shortcuts. The constructor
 * forwards both sources' change signals to `changed`, so a view rereads every text after either
 * change.
 */
#include "onboarding/ReadyPage.h"

#include "common/WebAddress.h"
#include "foundation/AppSettings.h"
#include "foundation/ShortcutLabel.h"
#include "library/PromptStore.h"
#include "onboarding/SlotOne.h"
#include "shell/OpeningLocations.h"

namespace quorvel {

ReadyPage::ReadyPage(PromptStore& store, AppSettings& settings, Workspace& workspace, Alerts& alerts)
    : store_(store), settings_(settings), workspace_(workspace), alerts_(alerts) {
    promptsObserver_ = store_.prompts.changed.connect([this](const std::vector<Prompt>&) { changed.emit(); });
    shortcutsObserver_ = settings_.shortcuts.changed.connect([this](const ShortcutMap&) { changed.emit(); });
}

// Recomputed from the whole library on every call, so the result follows a library change without
// any bookkeeping here.
std::optional<Prompt> ReadyPage::quickSlotPrompt() const { return slotOnePrompt(store_.prompts.get()); }

std::string ReadyPage::paletteShortcutText() const {
    return shortcutLabel(settings_.shortcuts.get(), ShortcutAction::showPalette);
}

std::string ReadyPage::paletteModifierText() const {
    return firstModifierName(settings_.shortcuts.get(), ShortcutAction::showPalette);
}

std::string ReadyPage::quickSlotShortcutText() const {
    return shortcutLabel(settings_.shortcuts.get(), ShortcutAction::quickSlot1);
}

std::string ReadyPage::quickSlotDescription() const {
    const std::optional<Prompt> prompt = quickSlotPrompt();
    // Example: a slot-1 prompt titled Draft gives "Instantly insert 'Draft'"; the title is
    // inserted as it stands.
    return prompt ? "Instantly insert '" + prompt->title + "'" : "Instant prompt access";
}

void ReadyPage::openDeveloperContact() {
    // The contact page opens only when kContactAddress passes isValidWebAddress; otherwise the
    // call does nothing and raises no alert.
    if (isValidWebAddress(kContactAddress)) openContactPage(workspace_, alerts_);
}

}  // namespace quorvel
