#pragma once

#include <QScrollArea>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

// The layout the General, Quick Slots and Debug tabs share: a vertical scroll view over
// one column of sections, 24 points apart, padded 16 points at the sides and 20 at the
// top and bottom. Every section but the last has a divider below it.
class SettingsTabPage : public QScrollArea {
public:
    enum class Section { withDivider, last };

    explicit SettingsTabPage(QWidget* parent = nullptr);

    // A new section at the bottom; answers its content column, `spacing` points between items.
    QVBoxLayout* addSection(const QString& title, const QString& symbol, double spacing,
                            Section kind = Section::withDivider);

    // A note: footnote text in the secondary colour, wrapping.
    static QLabel* note(const QString& text);
    // A text in the secondary colour.
    static QLabel* secondaryText(const QString& text);
    // A labelled row: the label on the leading side, then the control (or value).
    static QHBoxLayout* labelledRow(const QString& label, QWidget* control);

private:
    QVBoxLayout* column_;
};

}  // namespace quorvel
