/*
 * Runs the palette panel's life on the main loop. createPaletteWindow swaps in a new hidden panel
 * and parks the old panel and its view in retired_ until a timer clears them. showPalette and
 * hidePalette fade through animateTo and record which fade runs in a cancellable timer. The
 * panel's moved and resignedKey signals lead to saving the position or asking the delegate to
 * hide. appSettings_ is set only by createPaletteWindow, so windowDidResignKey does nothing before
 * the first call.
 */
#include "palette/WindowController.h"

#include "foundation/AppSettings.h"
#include "foundation/LogService.h"
#include "palette/PaletteGeometry.h"
#include "palette/PalettePlacement.h"
#include "palette/PaletteViewModel.h"
#include "platform/Preferences.h"

namespace quorvel {
namespace {

// Alpha below this counts as hidden, so a panel still visible keeps the place the user left it in.
constexpr double kTransparent = 0.1;

}  // namespace

WindowController::WindowController(WindowControllerDelegate* delegate, PaletteWindows& windows,
                                   Preferences& preferences, MainLoop& loop)
    : delegate_(delegate), windows_(windows), preferences_(preferences), loop_(loop) {}

WindowController::~WindowController() {
    // The panel goes before the view it shows.
    panel_.reset();
    retired_.clear();
}

void WindowController::createPaletteWindow(std::unique_ptr<PaletteViewModel> view, AppSettings& appSettings) {
    appSettings_ = &appSettings;
    // Cancelling first keeps a pending hide timer from later ordering out the new panel, since its
    // callback reads panel_ when it fires.
    cancelAnimation();
    moved_.disconnect();
    resignedKey_.disconnect();
    retireCurrentPanel();
    view_ = std::move(view);
    const PaletteWindows::PanelStyle style{
        appSettings.fontSize(), themeModeFromRawValue(appSettings.themeMode.get()).value_or(ThemeMode::automatic)};
    panel_ = windows_.createPanel(*view_, style);
    moved_ = panel_->moved.connect([this](Point topLeft) { windowDidMove(topLeft); });
    resignedKey_ = panel_->resignedKey.connect([this] { windowDidResignKey(); });
    logSuccess("Palette window created", LogCategory::window);
}

void WindowController::retireCurrentPanel() {
    if (!panel_) return;
    view_->retire();
    // Taking a window down costs the X server and us a few milliseconds, which the new
    // panel must not wait for: the old one goes once the new one has faded in.
    retired_.push_back(Retired{std::move(view_), std::move(panel_)});
    // When this fires it clears every retired entry, including those retired by earlier calls.
    retiring_ = loop_.postAfter(kShowDuration, [this] { retired_.clear(); });
}

void WindowController::showPalette(AppSettings& appSettings) {
    if (!panel_) return;
    cancelAnimation();
    // Both are read before orderFront changes them; appear() runs only when the panel was not
    // already on screen.
    const bool wasTransparent = panel_->alpha() < kTransparent;
    const bool wasVisible = panel_->isVisible();
    if (wasTransparent) positionWindow(*panel_, appSettings);
    panel_->orderFront();
    if (!wasVisible) view_->appear();

    // With animations off no timer starts, so currentAnimation() stays none.
    if (!appSettings.enableAnimations.get()) {
        panel_->animateTo(1, 1, Milliseconds(0), PalettePanel::Easing::easeOut);
        return;
    }
    const bool fades = windows_.isCompositing();
    // A zero-length step snaps the panel to alpha 0 and scale 0.96, so the next step grows it to 1
    // over 150 ms.
    if (wasTransparent) panel_->animateTo(0, kHiddenScale, Milliseconds(0), PalettePanel::Easing::easeOut);
    // Without compositing the fade takes 0 ms, but the showing state still lasts kShowDuration.
    panel_->animateTo(1, 1, fades ? kShowDuration : Milliseconds(0), PalettePanel::Easing::easeOut);
    startAnimation(Animation::showing, kShowDuration);
}

void WindowController::hidePalette(bool animated) {
    logDebug("Hiding palette", LogCategory::window);
    if (!panel_) return;
    cancelAnimation();
    if (!animated) {
        // A hide without animation starts no timer, so currentAnimation() is none at once.
        panel_->animateTo(0, 1, Milliseconds(0), PalettePanel::Easing::easeIn);
        panel_->orderOut();
        return;
    }
    if (windows_.isCompositing()) {
        panel_->animateTo(0, kHiddenScale, kHideDuration, PalettePanel::Easing::easeIn);
    } else {
        // An opaque window cannot fade: it goes now, and the hide's state runs its course.
        panel_->animateTo(0, kHiddenScale, Milliseconds(0), PalettePanel::Easing::easeIn);
        panel_->orderOut();
    }
    startAnimation(Animation::hiding, kHideDuration);
}

void WindowController::startAnimation(Animation kind, Milliseconds duration) {
    animationKind_ = kind;
    animation_ = loop_.postAfter(duration, lifetime_.guard([this, kind] {
        animationKind_ = Animation::none;
        // Ordering out only at the end lets the fade finish first; a show that cancels this timer
        // keeps the panel on screen.
        if (kind == Animation::hiding && panel_) panel_->orderOut();
    }));
}

void WindowController::cancelAnimation() {
    animation_.cancel();
    animationKind_ = Animation::none;
}

void WindowController::positionWindow(PalettePanel& panel, const AppSettings& appSettings) {
    const PlacementRequest request{appSettings.defaultPosition.get(),
                                   preferences_.string(AppSettings::paletteWindowPositionKey), panel.size(),
                                   windows_.screens(), windows_.pointerPosition()};
    // With no position found the panel stays where it is.
    if (const std::optional<Point> topLeft = palettePosition(request)) panel.moveTo(*topLeft);
}

void WindowController::saveWindowPosition(Point topLeft) {
    const std::string text = pointText(topLeft);
    preferences_.set(AppSettings::paletteWindowPositionKey, text);
    logDebug("Saved window position: " + text, LogCategory::window);
}

void WindowController::windowDidMove(Point topLeft) {
    saveWindowPosition(topLeft);
    if (delegate_) delegate_->windowControllerDidMovePalette();
}

void WindowController::windowDidResignKey() {
    // Losing the focus because the palette is going away is no click outside.
    if (!isPaletteVisible() || currentAnimation() == Animation::hiding) return;
    if (!appSettings_ || !appSettings_->hideOnClickOutside.get()) return;
    logDebug("Palette window resigned key, hiding due to hideOnClickOutside setting", LogCategory::window);
    if (delegate_) delegate_->windowControllerShouldHidePalette();
}

}  // namespace quorvel
