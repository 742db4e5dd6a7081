#include "ElidedLabel.h"

#include <QEvent>
#include <algorithm>

#include "common/LineBreaks.h"

namespace quorvel {

void showElided(QLabel& label, const QString& text) {
    const QFontMetrics metrics = label.fontMetrics();
    const int reach = -std::min(metrics.minLeftBearing(), 0) - std::min(metrics.minRightBearing(), 0);
    const QString line = QString::fromStdString(oneLinePreview(text.toStdString()));
    label.setText(metrics.elidedText(line, Qt::ElideRight, label.contentsRect().width() - reach));
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    fullText_ = text;
    showElided(*this, fullText_);
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showElided(*this, fullText_);
}

// Another font takes another width.
void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) showElided(*this, fullText_);
}

}  // namespace quorvel
