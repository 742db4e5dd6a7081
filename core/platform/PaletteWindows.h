#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "common/Signal.h"
#include "foundation/FontSize.h"
#include "foundation/ThemeMode.h"
#include "platform/Geometry.h"
#include "platform/MainLoop.h"

namespace quorvel {

class PaletteViewModel;

// One floating palette panel around one palette view: a borderless window above the
// others, on every desktop, out of the task bar. Built transparent and not shown.
// Main thread only.
class PalettePanel {
public:
    enum class Easing { easeIn, easeOut };

    virtual ~PalettePanel() = default;

    virtual Size size() const = 0;
    virtual Point position() const = 0;
    virtual void moveTo(Point topLeft) = 0;

    // Shows the panel in front of every other window and gives it the keyboard focus.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Shown on screen (fading out included).
    virtual bool isVisible() const = 0;
    // Holds the keyboard focus.
    virtual bool isKey() const = 0;

    // Opacity 0 to 1 and the content's scale about its centre, now or in an animation of
    // `duration` (zero: at once). A new call replaces an animation still running.
    virtual double alpha() const = 0;
    virtual void animateTo(double alpha, double scale, Milliseconds duration, Easing easing) = 0;

    // The user dragged the panel to a new top-left corner.
    Signal<Point> moved;
    // The panel lost the keyboard focus to another window.
    Signal<> resignedKey;
};

// The window system as the palette needs it. Main thread only.
class PaletteWindows {
public:
    struct PanelStyle {
        FontSize fontSize = FontSize::medium;
        ThemeMode theme = ThemeMode::automatic;
    };

    virtual ~PaletteWindows() = default;

    // A new panel showing `view`, which outlives the panel.
    virtual std::unique_ptr<PalettePanel> createPanel(PaletteViewModel& view, const PanelStyle& style) = 0;
    // The monitors, the primary one first.
    virtual std::vector<Screen> screens() const = 0;
    virtual Point pointerPosition() const = 0;
    // A compositing manager runs: windows can be translucent and fade.
    virtual bool isCompositing() const = 0;
};

}  // namespace quorvel
