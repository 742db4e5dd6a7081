#pragma once

#include <QPalette>

#include "platform/Appearance.h"

namespace quorvel {

// Qt 6.4 has no colour-scheme query: a palette whose window is darker than its text is dark.
bool isDarkPalette(const QPalette& palette);

// The border of controls (fields, text edits, combo boxes, spin boxes, check boxes, radio
// buttons): halfway between the text and the field colour, so that it stands out from both
// the field and the window in any palette.
QColor controlBorderColor(const QPalette& palette);

// Switches the application palette between light and dark. The desktop's own palette,
// as the application had it when this adapter was made, stands for "follow the
// desktop" and for whichever of light and dark the desktop already is; in each, selections
// are white on the accent fill. Making one installs a style that draws control borders in
// controlBorderColor.
class QtAppearance final : public Appearance {
public:
    QtAppearance();

    void setStyle(Style style) override;
    bool desktopIsDark() const { return desktopIsDark_; }

private:
    QPalette desktopPalette_;
    bool desktopIsDark_;
};

}  // namespace quorvel
