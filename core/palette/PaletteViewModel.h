#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "foundation/FontSize.h"
#include "library/PromptSearchService.h"
#include "platform/MainLoop.h"

namespace quorvel {

class AppSettings;
class KeyboardShortcut;
class PaletteController;
class Prompt;
class PromptStore;

// What the palette shows and does: the search text, the filtered list with its
// selection, the empty states, the key hints, the sort-mode toggle with its toast, and
// what Return and clicks do. It inserts, hides and creates nothing itself: it calls the
// actions its host gave it. A new model comes with every new palette panel and dies
// with it; its timers die with it. Main thread only.
class PaletteViewModel {
public:
    static constexpr Milliseconds kToastDuration{2000};

    struct Actions {
        std::function<void(const Prompt&)> onInsert;
        std::function<void()> onDismiss;    // held for the host; the view never calls it
        std::function<void()> onNewPrompt;  // may be empty: no button, no new-prompt hints
    };
    // How a shortcut reads for the user.
    using ShortcutLabel = std::function<std::string(const KeyboardShortcut&)>;

    enum class Body {
        list,
        firstUse,   // the library holds no prompt
        noResults,  // the search matches nothing
        empty,      // prompts exist, none is listed (all archived)
    };

    struct KeyHint {
        std::vector<std::string> keys;
        std::string label;
        bool operator==(const KeyHint&) const = default;
    };

    struct Toast {
        bool visible = false;
        std::string icon;  // symbol name
        std::string message;
    };

    struct SortButton {
        std::string icon;  // symbol name
        bool accented = false;
        std::string toolTip;
        std::string accessibilityValue;
        std::string accessibilityHint;
    };

    PaletteViewModel(PromptStore& store, PaletteController& controller, AppSettings& settings, MainLoop& loop,
                     Actions actions, ShortcutLabel shortcutLabel);
    PaletteViewModel(const PaletteViewModel&) = delete;
    PaletteViewModel& operator=(const PaletteViewModel&) = delete;

    // --- What the view shows ---
    const std::string& searchText() const;
    // The listed prompts, in order; they point into the library and are refreshed,
    // with rowsChanged, whenever the library, the search text or the sort mode changes.
    const PromptRefs& rows() const { return rows_; }
    std::int64_t selectedIndex() const;
    Body body() const;
    FontSize fontSize() const;
    bool hasNewPromptAction() const { return static_cast<bool>(actions_.onNewPrompt); }
    // "or press Ctrl+N" under the first-use state; none without the action or a shortcut.
    std::optional<std::string> firstUseShortcutText() const;
    // "No prompts match "text"".
    std::string noResultsMessage() const;
    // "Press Ctrl+N to create a new prompt"; none without the action or a shortcut.
    std::optional<std::string> noResultsShortcutText() const;
    // Navigate, Insert, New and Close, each while the table binds it.
    std::vector<KeyHint> keyHints() const;
    // "12 enhancements".
    std::string countText() const;
    SortButton sortButton() const;
    const Toast& toast() const { return toast_; }
    // The toast and the list's scroll to the keyboard selection ease in while the
    // animations setting is on (X11 has no desktop-wide reduce-motion switch).
    bool animatesTransitions() const;

    static std::string rowAccessibilityLabel(const Prompt& prompt);
    static std::string rowAccessibilityHint(bool selected);
    static std::string rowIdentifier(const Prompt& prompt);

    // --- What the user does ---
    // The view came on screen: first row selected, search field focused.
    void appear();
    void setSearchText(std::string text);
    void clearSearch() { setSearchText(""); }
    void toggleSortMode();
    // Return in the search field: inserts the selected prompt, if the selection is a row.
    void submit();
    // A mouse press on row `index`: the first click selects, the second inserts.
    void clickRow(std::int64_t index, int clickCount);
    void createNewPrompt();
    // Its panel is being replaced: it follows the library, the search text and the
    // selection no more (the next panel's model does), and drops its rows, which point
    // into the library.
    void retire();

    Signal<> rowsChanged;
    Signal<std::int64_t> selectionChanged;
    // The keyboard moved the selection: centre this row.
    Signal<std::int64_t> scrollToRow;
    Signal<> toastChanged;
    Signal<> focusSearchField;

private:
    void refreshRows();
    void searchTextDidChange(const std::string& text);
    void selectionDidChange(std::int64_t index);
    void setToastVisible(bool visible);
    std::optional<std::string> newPromptShortcutLabel() const;

    PromptStore& store_;
    PaletteController& controller_;
    AppSettings& settings_;
    MainLoop& loop_;
    Actions actions_;
    ShortcutLabel shortcutLabel_;
    PromptRefs rows_;
    Toast toast_;
    // One hide per toggle; destroying the model cancels them.
    std::vector<TimerHandle> toastHides_;
    std::vector<Connection> subscriptions_;
};

}  // namespace quorvel
