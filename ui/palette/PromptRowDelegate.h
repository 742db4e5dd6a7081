#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include "foundation/FontSize.h"

namespace quorvel {

// Draws one prompt row of the palette: the title, then up to two lines of the content
// cut at the end, on an accent-coloured rounded background while selected. Every row has
// the same height (room for the title and two content lines), so laying out the list
// costs nothing per row.
class PromptRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    PromptRowDelegate(FontSize fontSize, bool dark, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int rowHeight() const;

private:
    QFont titleFont_;
    QFont selectedTitleFont_;
    QFont contentFont_;
    bool dark_;
};

}  // namespace quorvel
