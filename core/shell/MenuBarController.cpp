/*
 * Builds the status item and its menu from the settings, the shortcut table and the prompt
 * library, and keeps them current. The constructor creates the item only when showMenuBarIcon is
 * on, then subscribes to preference, shortcut and prompt changes. Each change posts its rebuild to
 * the main loop instead of rebuilding inside the notification. Every rebuild replaces the whole
 * menu through updateMenu, whose callbacks check the delegate for null when clicked. applyIconRule
 * picks the icon, and showSuccessFeedback overrides it for a while with a check mark.
 */
#include "shell/MenuBarController.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/LineBreaks.h"
#include "common/NotificationCenter.h"
#include "foundation/AnalyticsService.h"
#include "foundation/AppSettings.h"
#include "foundation/LogService.h"
#include "foundation/MenuBarIcon.h"
#include "library/PromptSearchService.h"
#include "library/PromptStore.h"
#include "shell/MenuBarDelegate.h"

namespace quorvel {
namespace {

// Key codes for the fixed Command shortcuts; keyEquivalent maps them to "q", "," and "n".
constexpr std::uint16_t kKeyQ = 12, kKeyComma = 43, kKeyN = 45;
const char* const kDefaultIcon = "text.bubble";
const std::array<const char*, 2> kFallbackIcons = {"text.quote", "command"};
const char* const kIconlessTitle = "\u2318.";

// A combination the menu can show; none when its key has no key equivalent.
std::optional<KeyboardShortcut> menuKey(std::uint16_t keyCode, std::uint64_t modifierFlags) {
    // A key code missing from the table gives "", so the item is shown without a shortcut rather
    // than with an unusable one; code 10, for example, gets none.
    if (MenuBarController::keyEquivalent(keyCode).empty()) return std::nullopt;
    return KeyboardShortcut(keyCode, modifierFlags);
}

// Gives no shortcut when the action has no binding in the user's table, and also when its key has
// no key equivalent.
std::optional<KeyboardShortcut> menuKey(const ShortcutMap& shortcuts, ShortcutAction action) {
    const auto found = shortcuts.find(action);
    if (found == shortcuts.end()) return std::nullopt;
    return menuKey(found->second.keyCode(), found->second.modifierFlags());
}

StatusMenuItem separator() { return StatusMenuItem{StatusMenuItem::Kind::separator, "", std::nullopt, nullptr, {}}; }

// Slot 1 gives quickSlot1 and slot 3 gives quickSlot1's value plus 2, so the quick-slot actions
// must follow quickSlot1 in order.
ShortcutAction quickSlotAction(std::int64_t slot) {
    return static_cast<ShortcutAction>(static_cast<std::int64_t>(ShortcutAction::quickSlot1) + slot - 1);
}

}  // namespace

MenuBarController::MenuBarController(MenuBarDelegate* delegate, PromptStore& promptStore, AppSettings& appSettings,
                                     Ports ports)
    : delegate_(delegate), promptStore_(promptStore), appSettings_(appSettings), ports_(std::move(ports)) {
    // The item is built before the observers connect, so the first menu comes from setupMenuBar
    // and later ones come from posted rebuilds.
    setupMenuBar();
    setupObservers();
}

std::string MenuBarController::keyEquivalent(std::uint16_t keyCode) {
    // Initialised once on first call; the lookup below returns a copy or "" for unlisted codes.
    static const std::map<std::uint16_t, std::string> table = {
        {0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},  {4, "h"},   {5, "g"},     {6, "z"},  {7, "x"},  {8, "c"},
        {9, "v"},  {11, "b"}, {12, "q"}, {13, "w"}, {14, "e"},  {15, "r"},    {16, "y"}, {17, "t"}, {18, "1"},
        {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"},  {25, "9"},    {26, "7"}, {28, "8"}, {29, "0"},
        {31, "o"}, {32, "u"}, {34, "i"}, {35, "p"}, {36, "\r"}, {37, "l"},    {38, "j"}, {40, "k"}, {43, ","},
        {44, "/"}, {45, "n"}, {46, "m"}, {47, "."}, {49, " "},  {53, "\x1b"},
    };
    const auto found = table.find(keyCode);
    return found == table.end() ? "" : found->second;
}

void MenuBarController::setupMenuBar() {
    // With the setting off, statusItem_ stays null, and every method that touches the item checks
    // for that first.
    if (!appSettings_.showMenuBarIcon.get()) return;
    statusItem_ = ports_.statusBar.createStatusItem();
    applyIconRule();
    clickObserver_ = statusItem_->clicked.connect(lifetime_.guard([this](bool optionHeld) {
        // A plain click opens the menu; with Alt (the Option key) held it opens the palette.
        if (optionHeld && delegate_) delegate_->menuBarDidRequestPalette();
    }));
    updateMenu();
    logSuccess("Menu bar setup complete", LogCategory::ui);
}

void MenuBarController::applyIconRule() {
    const std::string stored = appSettings_.menuBarIcon.get();
    // A stored name that menuBarIconFromRawValue rejects falls back to the default icon before
    // availability is checked.
    std::string symbol = menuBarIconFromRawValue(stored) ? stored : kDefaultIcon;
    if (!ports_.statusBar.hasSymbol(symbol)) {
        // Fallbacks are tried in array order, and the first symbol the status bar has wins.
        const auto fallback = std::find_if(kFallbackIcons.begin(), kFallbackIcons.end(),
                                           [this](const char* name) { return ports_.statusBar.hasSymbol(name); });
        if (fallback == kFallbackIcons.end()) {
            // When no symbol is available, a text title replaces the image so the item stays
            // visible.
            statusItem_->setLook(StatusItemLook{std::nullopt, kIconlessTitle});
            return;
        }
        symbol = *fallback;
    }
    statusItem_->setLook(StatusItemLook{symbol, ""});
}

void MenuBarController::updateMenuBarIcon() {
    if (appSettings_.showMenuBarIcon.get() && statusItem_) applyIconRule();
}

void MenuBarController::updateStatusItemVisibility() {
    const bool wanted = appSettings_.showMenuBarIcon.get();
    if (wanted && !statusItem_) {
        setupMenuBar();
    } else if (!wanted && statusItem_) {
        // The click observer and the pending check-mark restore are dropped before the item itself
        // is destroyed.
        clickObserver_.disconnect();
        feedbackTimer_.cancel();
        statusItem_.reset();
    }
}

void MenuBarController::postUpdate(std::function<void()> update) {
    // A rebuild runs after the event that caused it has been handled.
    ports_.loop.post(lifetime_.guard(std::move(update)));
}

void MenuBarController::setupObservers() {
    // Visibility runs first, so the icon and menu updates act on the item as it now exists; both
    // return early when there is none.
    preferencesObserver_ = ports_.preferences.changed.connect([this] {
        postUpdate([this] {
            updateStatusItemVisibility();
            updateMenuBarIcon();
            updateMenu();
        });
    });
    shortcutsObserver_ = NotificationCenter::defaultCenter().addObserver(
        kShortcutsChangedNotification, [this](const Notification&) { postUpdate([this] { updateMenu(); }); });
    promptsObserver_ =
        promptStore_.prompts.changed.connect([this](const auto&) { postUpdate([this] { updateMenu(); }); });
}

void MenuBarController::updateMenu() {
    // Without a status item there is nothing to attach a menu to, so no work is done.
    if (!statusItem_) return;
    StatusMenu menu;
    // Menu order: optional quick slots, recent prompts, palette, quick add, settings, separator,
    // quit.
    if (appSettings_.showQuickSlotsInMenuBar.get()) addQuickSlotItems(menu);
    menu.push_back(recentPromptsItem());

    auto act = [this](auto function) { return lifetime_.guard(std::move(function)); };
    menu.push_back({StatusMenuItem::Kind::action,
                    "Open Palette",
                    menuKey(appSettings_.shortcuts.get(), ShortcutAction::showPalette),
                    act([this] {
                        if (delegate_) delegate_->menuBarDidRequestPalette();
                    }),
                    {}});
    menu.push_back({StatusMenuItem::Kind::action,
                    "Quick Add from Clipboard",
                    menuKey(kKeyN, kCommandModifier),
                    act([this] {
                        if (delegate_) delegate_->menuBarDidRequestQuickAdd();
                    }),
                    {}});
    menu.push_back({StatusMenuItem::Kind::action,
                    "Settings...",
                    menuKey(kKeyComma, kCommandModifier),
                    act([this] { openSettings(); }),
                    {}});
    menu.push_back(separator());
    // Quit calls the provided function directly, without the lifetime guard the other items get.
    menu.push_back({StatusMenuItem::Kind::action, "Quit Quorvel", menuKey(kKeyQ, kCommandModifier), ports_.quit, {}});
    statusItem_->setMenu(std::move(menu));
}

void MenuBarController::addQuickSlotItems(StatusMenu& menu) const {
    const auto slots = PromptSearchService::quickSlotPrompts(promptStore_.prompts.get());
    // The setting is capped at five, so a value of 9 still lists only slots 1 to 5; a value of 0
    // or below adds nothing.
    const std::int64_t count = std::min(appSettings_.menuBarQuickSlotCount.get(), kMaxQuickSlotItems);
    bool added = false;
    for (std::int64_t slot = 1; slot <= count; ++slot) {
        const auto found = slots.find(slot);
        // Slots with no prompt are skipped without leaving a gap.
        if (found == slots.end()) continue;
        // The id is captured by value, so a click reports the prompt that was in the slot when the
        // menu was built.
        const std::string id = found->second.id();
        menu.push_back({StatusMenuItem::Kind::action,
                        oneLinePreview(found->second.title),
                        menuKey(appSettings_.shortcuts.get(), quickSlotAction(slot)),
                        lifetime_.guard([this, id] {
                            if (delegate_) delegate_->menuBarDidSelectQuickSlotPrompt(id);
                        }),
                        {}});
        added = true;
    }
    // The separator appears only after at least one quick-slot item, so an empty section leaves no
    // stray line.
    if (added) menu.push_back(separator());
}

StatusMenuItem MenuBarController::recentPromptsItem() const {
    // The submenu is added even when there are no recent prompts; its items carry no key
    // equivalents.
    StatusMenuItem item{StatusMenuItem::Kind::submenu, "Recent Prompts", std::nullopt, nullptr, {}};
    for (const Prompt& prompt : PromptSearchService::recentPrompts(promptStore_.prompts.get())) {
        const std::string id = prompt.id();
        item.children.push_back({StatusMenuItem::Kind::action,
                                 oneLinePreview(prompt.title),
                                 std::nullopt,
                                 lifetime_.guard([this, id] {
                                     if (delegate_) delegate_->menuBarDidSelectRecentPrompt(id);
                                 }),
                                 {}});
    }
    return item;
}

void MenuBarController::openSettings() {
    // Without a delegate the request would be lost, so nothing is tracked either.
    if (!delegate_) return;
    AnalyticsService::shared().track(AnalyticsEvent::settingsOpened, {{"source", std::string("menu_bar")}});
    delegate_->menuBarDidRequestSettings();
}

void MenuBarController::showSuccessFeedback() {
    // Without a status item there is no look to change, and no restore is scheduled.
    if (!statusItem_) return;
    statusItem_->setLook(StatusItemLook{std::nullopt, kSuccessFeedbackTitle});
    // The icon comes back from the settings, not from what was shown before: a second
    // insertion within the second would otherwise bring back its own check mark.
    feedbackTimer_ = ports_.loop.postAfter(kSuccessFeedbackDuration, lifetime_.guard([this] { updateMenuBarIcon(); }));
}

}  // namespace quorvel
