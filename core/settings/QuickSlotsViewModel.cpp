/*
 * Backs the Quick Slots settings tab by reading and writing state held elsewhere. Slot assignments
 * live in each prompt's `quickSlot` in the PromptStore, and shortcuts and menu-bar options live in
 * AppSettings. Assigning or clearing a slot finds the holders by position, copies them, and writes
 * each copy back through `updatePrompt`. The only local state is the recording row and its hint,
 * changed through `setEditing`, which emits `editingChanged`.
 */
#include "settings/QuickSlotsViewModel.h"

#include <algorithm>
#include <utility>

#include "common/NotificationCenter.h"
#include "common/UnicodeText.h"
#include "foundation/AppSettings.h"
#include "library/PromptSearchService.h"
#include "library/PromptStore.h"

namespace quorvel {

QuickSlotsViewModel::QuickSlotsViewModel(PromptStore& store, AppSettings& settings)
    : store_(store), settings_(settings) {}

std::vector<std::size_t> QuickSlotsViewModel::holderPositions(int slot) const {
    std::vector<std::size_t> positions;
    const std::vector<Prompt>& prompts = store_.prompts.get();
    for (std::size_t i = 0; i < prompts.size(); ++i) {
        if (prompts[i].quickSlot == slot) positions.push_back(i);
    }
    return positions;
}

std::optional<Prompt> QuickSlotsViewModel::assignedPrompt(int slot) const {
    const auto slots = PromptSearchService::quickSlotPrompts(store_.prompts.get());
    const auto assigned = slots.find(slot);
    if (assigned == slots.end()) return std::nullopt;
    return assigned->second;
}

std::vector<Prompt> QuickSlotsViewModel::availablePrompts(int slot) const {
    std::vector<std::pair<std::string, const Prompt*>> offered;
    for (const Prompt& prompt : store_.prompts.get()) {
        // Skips archived prompts and prompts bound to another slot; a prompt already holding this
        // slot stays in the list so it can be picked again.
        if (prompt.isArchived || (prompt.quickSlot && *prompt.quickSlot != slot)) continue;
        offered.emplace_back(canonicalForm(prompt.title), &prompt);
    }
    // UTF-8 bytes compare in code-point order.
    std::stable_sort(offered.begin(), offered.end(),
                     [](const auto& first, const auto& second) { return first.first < second.first; });
    std::vector<Prompt> prompts;
    prompts.reserve(offered.size());
    for (const auto& [key, prompt] : offered) prompts.push_back(*prompt);
    return prompts;
}

std::string QuickSlotsViewModel::tagLine(const Prompt& prompt) {
    std::string line;
    std::size_t taken = 0;
    for (const std::string& tag : prompt.tags) {
        // The post-increment tests the count before this tag, so with `kTagsShownInMenu` at 3 the
        // fourth tag ends the loop: tags a, b, c, d give "a, b, c".
        if (taken++ == kTagsShownInMenu) break;
        if (!line.empty()) line += ", ";
        line += tag;
    }
    return line;
}

void QuickSlotsViewModel::takeSlotFromHolders(int slot, const std::optional<std::string>& keepId) {
    // Copies every holder before updating any, so no update runs while the prompt list is still
    // being read by position.
    std::vector<Prompt> holders;
    for (const std::size_t position : holderPositions(slot)) {
        const Prompt& holder = store_.prompts.get()[position];
        // `keepId` leaves the prompt being assigned untouched; with `nullopt`, as `clearSlot`
        // passes, no id equals it and every holder loses the slot.
        if (holder.id() != keepId) holders.push_back(holder);
    }
    // Only the slot changes: the stored variables and their last values stay.
    for (Prompt& holder : holders) {
        holder.quickSlot = std::nullopt;
        store_.updatePrompt(holder);
    }
}

void QuickSlotsViewModel::assignPrompt(int slot, const Prompt& prompt) {
    takeSlotFromHolders(slot, prompt.id());
    Prompt assigned = prompt;
    assigned.quickSlot = slot;
    store_.updatePrompt(assigned);
}

void QuickSlotsViewModel::clearSlot(int slot) { takeSlotFromHolders(slot, std::nullopt); }

void QuickSlotsViewModel::setEditing(std::optional<int> slot, std::string hint) {
    editingSlot_ = slot;
    editingHint_ = std::move(hint);
    editingChanged.emit();
}

void QuickSlotsViewModel::startEditing(int slot) { setEditing(slot, {}); }

std::optional<KeyboardShortcut> QuickSlotsViewModel::readSlotShortcut(int slot) const {
    const ShortcutMap& table = settings_.shortcuts.get();
    const auto found = table.find(quickSlotAction(slot));
    if (found == table.end()) return std::nullopt;
    return found->second;
}

bool QuickSlotsViewModel::writeSlotShortcut(int slot, const std::optional<KeyboardShortcut>& shortcut) {
    // `kNonShiftModifiers` leaves Shift out, so Shift+A is refused just like A, while clearing the
    // field (`nullopt`) is always accepted.
    if (shortcut && (shortcut->modifierFlags() & kNonShiftModifiers) == 0) {
        setEditing(slot, kModifierRequiredHint);
        return false;
    }
    settings_.setShortcut(quickSlotAction(slot), shortcut);
    NotificationCenter::defaultCenter().post(kShortcutsChangedNotification);
    setEditing(std::nullopt, {});
    return true;
}

bool QuickSlotsViewModel::isShowInMenuBarEnabled() const { return settings_.showMenuBarIcon.get(); }

bool QuickSlotsViewModel::isSlotCountEnabled() const {
    return settings_.showMenuBarIcon.get() && settings_.showQuickSlotsInMenuBar.get();
}

bool QuickSlotsViewModel::showQuickSlotsInMenuBar() const { return settings_.showQuickSlotsInMenuBar.get(); }

void QuickSlotsViewModel::setShowQuickSlotsInMenuBar(bool show) { settings_.showQuickSlotsInMenuBar.set(show); }

std::int64_t QuickSlotsViewModel::menuBarQuickSlotCount() const {
    // Clamps only the value returned; a stored 0 or 9 stays stored and shows as 1 or 5.
    return std::clamp(settings_.menuBarQuickSlotCount.get(), kMinMenuBarSlots, kMaxMenuBarSlots);
}

void QuickSlotsViewModel::stepMenuBarQuickSlotCount(int delta) {
    const std::int64_t stepped = std::clamp(menuBarQuickSlotCount() + delta, kMinMenuBarSlots, kMaxMenuBarSlots);
    // Steps from the clamped value and writes only on a change. With 9 stored, delta -1 gives 5 -
    // 1 = 4 and is written. With 5 stored, delta +1 clamps to 5 and nothing is written.
    if (stepped != settings_.menuBarQuickSlotCount.get()) settings_.menuBarQuickSlotCount.set(stepped);
}

}  // namespace quorvel
