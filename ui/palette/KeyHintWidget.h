#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

#include "foundation/FontSize.h"

namespace quorvel {

// One hint of the palette footer: key caps separated by slashes, then a label
// ("↑ / ↓ Navigate").
class KeyHintWidget final : public QWidget {
    Q_OBJECT

public:
    KeyHintWidget(QStringList keys, QString label, FontSize fontSize, bool dark, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int capWidth(const QString& key) const;

    QStringList keys_;
    QString label_;
    QFont capFont_;
    QFont textFont_;
    bool dark_;
};

}  // namespace quorvel
