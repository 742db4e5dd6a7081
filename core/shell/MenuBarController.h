#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "platform/MainLoop.h"
#include "platform/StatusItem.h"

namespace quorvel {

class AppSettings;
class MenuBarDelegate;
class Preferences;
class PromptStore;

// The program's status item and its menu: up to five quick-slot prompts, the recent
// prompts, the palette, quick add, the settings and quit. The item exists while the
// "showMenuBarIcon" setting is on; the menu is rebuilt whenever the settings, the
// shortcuts or the library change. Every choice goes to the delegate. Main thread only.
class MenuBarController {
public:
    static constexpr Milliseconds kSuccessFeedbackDuration{1000};
    static constexpr const char* kSuccessFeedbackTitle = "\u2713";
    static constexpr std::int64_t kMaxQuickSlotItems = 5;

    struct Ports {
        StatusBar& statusBar;
        Preferences& preferences;  // its change notification rebuilds the item and the menu
        MainLoop& loop;
        std::function<void()> quit;  // "Quit Quorvel"
    };

    // Builds the status item (when the setting is on) and starts observing.
    MenuBarController(MenuBarDelegate* delegate, PromptStore& promptStore, AppSettings& appSettings, Ports ports);
    MenuBarController(const MenuBarController&) = delete;
    MenuBarController& operator=(const MenuBarController&) = delete;

    // The delegate is not owned; clear it before it goes away.
    void setDelegate(MenuBarDelegate* delegate) { delegate_ = delegate; }

    void updateStatusItemVisibility();
    void updateMenuBarIcon();
    // Rebuilds the whole menu.
    void updateMenu();
    // Shows a check mark instead of the icon for one second after the last call.
    void showSuccessFeedback();

    // The menu's key equivalent of a key code ("" for the keys it has none for).
    static std::string keyEquivalent(std::uint16_t keyCode);

    StatusItem* statusItem() const { return statusItem_.get(); }

private:
    void setupMenuBar();
    void setupObservers();
    void applyIconRule();
    void addQuickSlotItems(StatusMenu& menu) const;
    StatusMenuItem recentPromptsItem() const;
    void postUpdate(std::function<void()> update);
    void openSettings();

    MenuBarDelegate* delegate_;
    PromptStore& promptStore_;
    AppSettings& appSettings_;
    Ports ports_;
    std::unique_ptr<StatusItem> statusItem_;
    Connection clickObserver_;
    Connection preferencesObserver_;
    Connection shortcutsObserver_;
    Connection promptsObserver_;
    TimerHandle feedbackTimer_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
