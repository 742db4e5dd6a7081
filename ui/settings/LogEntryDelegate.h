#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace quorvel {

// Draws one log line: the time, a badge in the level's colour, the category and the
// message, wrapped over as many lines as it needs. Error lines are tinted red and warnings
// orange. The rows are as wide as `viewport`, which sets where messages wrap.
class LogEntryDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    LogEntryDelegate(QWidget* viewport, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Columns {
        QRect time, badge, category, message;
        QString wrappedMessage;  // its lines joined by line feeds
    };
    Columns columns(const QRect& row, const QString& message) const;
    QString wrappedMessage(const QString& message, int width) const;

    QWidget* viewport_;
    QFont timeFont_;
    QFont badgeFont_;
    QFont categoryFont_;
    QFont messageFont_;
};

}  // namespace quorvel
