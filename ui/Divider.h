#pragma once

#include <QWidget>

namespace quorvel {

// A horizontal line one pixel high in the separator colour of the appearance in use,
// read at every paint (unlike design::divider's fixed colour): for windows that stay
// open while the user switches between light and dark.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvel
