#pragma once

#include <QWidget>

#include "design/DesignTokens.h"

class QLabel;
class QVBoxLayout;

namespace quorvel {

// One section of a settings tab: a headline label with its symbol over the section's
// content, on a rounded, softly filled background. Every section but a tab's last uses the
// divider style (flush at the top and trailing edge, a divider below); the last one the
// plain style (padded all round, a gap below).
class SettingsGroupBox final : public QWidget {
public:
    SettingsGroupBox(const QString& title, const QString& symbol, DesignTokens::GroupBoxStyle style,
                     QWidget* parent = nullptr);

    // Where the section's controls go.
    QVBoxLayout* contentLayout() const { return content_; }
    QLabel* titleLabel() const { return title_; }

private:
    class Box;

    QLabel* title_;
    QVBoxLayout* content_;
};

}  // namespace quorvel
