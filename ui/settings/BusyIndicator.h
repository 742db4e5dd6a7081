#pragma once

#include <QTimer>
#include <QWidget>

namespace quorvel {

// A small circular progress indicator: an arc that turns while the widget is shown.
class BusyIndicator final : public QWidget {
public:
    explicit BusyIndicator(int side, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int side_;
    int angle_ = 0;
};

}  // namespace quorvel
