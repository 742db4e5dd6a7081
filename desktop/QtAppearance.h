#pragma once

#include <QObject>
#include <QPalette>
#include <memory>

#include "platform/Appearance.h"

class QWidget;

namespace quorvel {

// Qt 6.4 has no colour-scheme query: a palette whose window is darker than its text is dark.
bool isDarkPalette(const QPalette& palette);

// The border of controls (fields, text edits, combo boxes, spin boxes, check boxes, radio
// buttons): halfway between the text and the field colour, so that it stands out from both
// the field and the window in any palette.
QColor controlBorderColor(const QPalette& palette);

// The ring that shows where the keyboard moved the focus: the text colour, which stands
// out at 3:1 from the window, the fields, the buttons and the accent fill alike.
QColor focusRingColor(const QPalette& palette);

// The ring around `control` follows its corners, rounded at `radius` pixels, rather than
// its bounding square.
void setFocusRingRadius(QWidget& control, qreal radius);

// Switches the application palette between light and dark. The desktop's own palette,
// as the application had it when this adapter was made, stands for "follow the
// desktop" and for whichever of light and dark the desktop already is; in each, selections
// are white on the accent fill. Making one installs a style that draws control borders in
// controlBorderColor, and a ring in focusRingColor around every control the keyboard
// (Tab, Shift+Tab, a shortcut) gives the focus to, just outside its edge.
class QtAppearance final : public Appearance {
public:
    QtAppearance();
    ~QtAppearance() override;

    void setStyle(Style style) override;
    bool desktopIsDark() const { return desktopIsDark_; }

private:
    QPalette desktopPalette_;
    bool desktopIsDark_;
    std::unique_ptr<QObject> focusRing_;
};

}  // namespace quorvel
