#pragma once

#include <QLabel>

#include "design/DesignTokens.h"

namespace quorvel {

// A label in a design colour that follows the appearance: switching between light and
// dark while it is shown re-tints it.
class TintedLabel final : public QLabel {
public:
    TintedLabel(const QString& text, DesignTokens::DynamicColor color, QWidget* parent = nullptr);

    void setColor(DesignTokens::DynamicColor color);

private:
    void applyColor();

    DesignTokens::DynamicColor color_;
};

}  // namespace quorvel
