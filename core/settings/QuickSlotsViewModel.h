#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "foundation/KeyboardShortcut.h"
#include "library/Prompt.h"

namespace quorvel {

class AppSettings;
class PromptStore;

// The Quick Slots settings tab: which prompt each of the nine slots pastes, each slot's
// shortcut, and the quick-slot entries of the tray menu. The tab keeps no data of its own:
// a slot's prompt is the `quickSlot` of a prompt in the library, its shortcut the entry of
// its action in the settings' table, so the shortcut and the menu follow every change at
// once. The only state is which row records a shortcut. Main thread only.
class QuickSlotsViewModel {
public:
    static constexpr std::int64_t kMinMenuBarSlots = 1;
    static constexpr std::int64_t kMaxMenuBarSlots = 5;
    static constexpr std::size_t kTagsShownInMenu = 3;

    static constexpr const char* kDescription =
        "Assign prompts to quick slots and trigger them instantly with keyboard shortcuts";
    static constexpr const char* kChoosePrompt = "Choose Prompt...";
    static constexpr const char* kClickToAssign = "Click to assign";
    static constexpr const char* kMenuHelp = "Click to assign or clear prompt";
    static constexpr const char* kClearSlot = "Clear Slot";
    static constexpr const char* kNoPromptsAvailable = "No prompts available";
    static constexpr const char* kEditShortcutHelp = "Click to edit shortcut";
    static constexpr const char* kSetKey = "Set Key";
    static constexpr const char* kShortcutPlaceholder = "\u2013";
    static constexpr const char* kShowInMenuBar = "Show quick slots in menu bar";
    static constexpr const char* kSlotCountLabel = "Number of slots to show:";
    static constexpr const char* kMenuBarFootnote =
        "Display your first 1-5 quick slot prompts directly in the menu bar for instant access";
    // Shown in the shortcut field when a recorded chord has no Ctrl, Alt or Super.
    static constexpr const char* kModifierRequiredHint = "Add Ctrl, Alt or Super: a plain or Shift key is for typing";

    QuickSlotsViewModel(PromptStore& store, AppSettings& settings);

    // The prompt the slot's shortcut and the tray menu paste: the last holder in library
    // order, archived prompts included; none when no prompt holds the slot.
    std::optional<Prompt> assignedPrompt(int slot) const;
    // The prompts the slot's menu offers: not archived, holding no slot or this one, by
    // title in plain code-point order (no locale, no case folding); equal titles keep
    // library order.
    std::vector<Prompt> availablePrompts(int slot) const;
    // The menu item's second line: up to three of the prompt's tags, joined by ", ".
    static std::string tagLine(const Prompt& prompt);

    // Takes the slot from every prompt that holds it, then gives it to `prompt` (also when
    // it already held it). Every change goes through the library's update.
    void assignPrompt(int slot, const Prompt& prompt);
    // Takes the slot from every prompt that holds it.
    void clearSlot(int slot);

    // The slot whose shortcut is being recorded; at most one at a time.
    std::optional<int> editingSlot() const { return editingSlot_; }
    // Shows the recorder in this row; a row that was recording goes back without writing.
    void startEditing(int slot);
    // The hint the recording row shows after a refused chord; empty otherwise.
    const std::string& editingHint() const { return editingHint_; }

    std::optional<KeyboardShortcut> readSlotShortcut(int slot) const;
    // The recorder's write: a new chord, or none when the field was cleared. A chord
    // without Ctrl, Alt or Super would fire while the user types, so it is refused: the
    // row stays in recording with the hint. Otherwise it is bound (taking the chord from
    // any other action), "shortcutsChanged" is posted and recording ends. True when stored.
    bool writeSlotShortcut(int slot, const std::optional<KeyboardShortcut>& shortcut);

    // The "Menu Bar" box: the toggle needs the tray icon, the stepper also the toggle.
    bool isShowInMenuBarEnabled() const;
    bool isSlotCountEnabled() const;
    bool showQuickSlotsInMenuBar() const;
    void setShowQuickSlotsInMenuBar(bool show);
    // The stored count, kept within 1 to 5 for display.
    std::int64_t menuBarQuickSlotCount() const;
    // Steps the count by `delta`, stopping at 1 and at 5.
    void stepMenuBarQuickSlotCount(int delta);

    // After a change of which row records, or of its hint.
    Signal<> editingChanged;

private:
    std::vector<std::size_t> holderPositions(int slot) const;
    void takeSlotFromHolders(int slot, const std::optional<std::string>& keepId);
    void setEditing(std::optional<int> slot, std::string hint);

    PromptStore& store_;
    AppSettings& settings_;
    std::optional<int> editingSlot_;
    std::string editingHint_;
};

}  // namespace quorvel
