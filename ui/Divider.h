#pragma once

#include <QWidget>

namespace quorvel {

// A horizontal line one pixel high in the separator colour of the appearance in use.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvel
