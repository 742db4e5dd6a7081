#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <variant>

#include "design/DesignTokens.h"

namespace quorvel {

// One symbol of the catalogue beside text of a given size, in a design colour (resolved for
// the appearance at every paint) or a fixed one.
class SymbolView final : public QWidget {
public:
    using Color = std::variant<DesignTokens::DynamicColor, QColor>;

    SymbolView(QString name, double textPoints, Color color, QWidget* parent = nullptr);

    void setSymbol(const QString& name);
    void setColor(Color color);
    const QString& symbol() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int side_;
    Color color_;
};

}  // namespace quorvel
