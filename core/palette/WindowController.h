#pragma once

#include <memory>
#include <vector>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "platform/MainLoop.h"
#include "platform/PaletteWindows.h"

namespace quorvel {

class AppSettings;
class PaletteViewModel;
class Preferences;

// Told what happened to the palette window; the controller acts on nothing itself.
class WindowControllerDelegate {
public:
    virtual ~WindowControllerDelegate() = default;
    // The user moved the panel and its position was stored.
    virtual void windowControllerDidMovePalette() = 0;
    // The panel lost the keyboard focus while hideOnClickOutside is on.
    virtual void windowControllerShouldHidePalette() = 0;
};

// The palette's window side: builds a new panel around each new palette view,
// positions it, shows it with a short fade and hides it with another, and remembers
// where the user dragged it. At most one fade runs: starting a show or a hide drops
// the one still running, and with it a pending order-out. Without a compositing
// manager nothing can fade, so the panel appears and goes at once while the same
// states and timings still run. Main thread only; logs under "Window".
class WindowController {
public:
    static constexpr Milliseconds kShowDuration{150};
    static constexpr Milliseconds kHideDuration{100};
    static constexpr double kHiddenScale = 0.96;

    enum class Animation { none, showing, hiding };

    WindowController(WindowControllerDelegate* delegate, PaletteWindows& windows, Preferences& preferences,
                     MainLoop& loop);
    ~WindowController();
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    void setDelegate(WindowControllerDelegate* delegate) { delegate_ = delegate; }

    // Replaces the panel (and the view it showed) by a new, hidden one showing `view`;
    // the old ones are destroyed kShowDuration later.
    void createPaletteWindow(std::unique_ptr<PaletteViewModel> view, AppSettings& appSettings);
    // Positions the panel when it is (nearly) transparent, gives it the focus and fades it in.
    void showPalette(AppSettings& appSettings);
    // Fades the panel out (or not) and orders it out.
    void hidePalette(bool animated);

    PalettePanel* paletteWindow() const { return panel_.get(); }
    PaletteViewModel* paletteView() const { return view_.get(); }
    bool isPaletteVisible() const { return panel_ && panel_->isVisible(); }
    bool isPaletteKey() const { return panel_ && panel_->isKey(); }
    Animation currentAnimation() const { return animation_.isActive() ? animationKind_ : Animation::none; }

private:
    void positionWindow(PalettePanel& panel, const AppSettings& appSettings);
    void saveWindowPosition(Point topLeft);
    void windowDidMove(Point topLeft);
    void windowDidResignKey();
    void cancelAnimation();
    void retireCurrentPanel();
    void startAnimation(Animation kind, Milliseconds duration);

    WindowControllerDelegate* delegate_;
    PaletteWindows& windows_;
    Preferences& preferences_;
    MainLoop& loop_;
    AppSettings* appSettings_ = nullptr;
    // The view outlives the panel that shows it.
    std::unique_ptr<PaletteViewModel> view_;
    std::unique_ptr<PalettePanel> panel_;
    // Hidden panels replaced by a newer one, with their views, released a moment later.
    struct Retired {
        std::unique_ptr<PaletteViewModel> view;
        std::unique_ptr<PalettePanel> panel;  // destroyed first
    };
    std::vector<Retired> retired_;
    TimerHandle retiring_;
    Connection moved_;
    Connection resignedKey_;
    TimerHandle animation_;
    Animation animationKind_ = Animation::none;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
