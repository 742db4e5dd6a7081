#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

namespace quorvel {

// A row of segments of which one is selected, or none (a stored value that names no
// choice). Only the user's choices are reported: selecting from code reports nothing.
class SegmentedPicker final : public QWidget {
public:
    using Chosen = std::function<void(int index)>;

    SegmentedPicker(QStringList choices, int width, Chosen chosen, QWidget* parent = nullptr);

    // -1 selects nothing.
    void setSelected(int index);
    int selected() const { return selected_; }
    QRect segmentRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);

    QStringList choices_;
    Chosen chosen_;
    int selected_ = -1;
};

}  // namespace quorvel
