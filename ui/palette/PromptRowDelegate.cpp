/*
 * Paints each palette row from the list model's display, content and selected roles, using fonts
 * scaled by the font-size setting once at construction. sizeHint gives every row the same
 * rowHeight, so the view never measures content. paint fits the title and up to two content lines
 * inside the padding, within that fixed height. Colours are resolved for the dark or light
 * appearance chosen when the delegate was made.
 */
#include "PromptRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "Design.h"
#include "ElidedLabel.h"
#include "PromptListModel.h"
#include "common/LineBreaks.h"

namespace quorvel {
namespace {

constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 6;
constexpr int kLineSpacing = 2;  // between the title and the content
// This gap is taken off the bottom of every row and left unpainted, so two selected-looking
// backgrounds could never touch.
constexpr int kRowGap = 1;       // between two rows
constexpr double kCornerRadius = 5;
constexpr int kContentLines = 2;

// The content as it fits `width` in at most two lines, the second cut with an ellipsis.
// Each line break of the content starts a new line; those it begins with are left out.
QStringList contentLines(const QString& content, const QFont& font, int width) {
    // Two lines never need more than the start of a long text.
    const std::string start = content.left(1000).toStdString();
    // elidedLines does the fitting to width and the cut to kContentLines; linesPreview is given
    // the shortened start only.
    return elidedLines(QString::fromStdString(linesPreview(start)), font, width, kContentLines);
}

}  // namespace

PromptRowDelegate::PromptRowDelegate(FontSize fontSize, bool dark, QObject* parent)
    : QStyledItemDelegate(parent),
      titleFont_(design::scaledFont(13, fontSize)),
      selectedTitleFont_(design::scaledFont(13, fontSize, DesignTokens::FontWeight::medium)),
      contentFont_(design::scaledFont(11, fontSize)),
      dark_(dark) {}

// Measured with the medium-weight title font, so there is room for the title when a row is
// selected. The total is twice the vertical padding, plus the title height, the line spacing, two
// content line spacings and the row gap.
int PromptRowDelegate::rowHeight() const {
    return kVerticalPadding * 2 + QFontMetrics(selectedTitleFont_).height() + kLineSpacing +
           QFontMetrics(contentFont_).lineSpacing() * kContentLines + kRowGap;
}

// The width comes from the view's option, so a row always spans the list; only the height is
// fixed.
QSize PromptRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight());
}

void PromptRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = index.data(PromptListModel::SelectedRole).toBool();
    const QRect row = option.rect.adjusted(0, 0, 0, -kRowGap);
    // The painter is shared by every row, so its font, pen and hints are saved here and restored
    // at the end rather than leaking into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath background;
        background.addRoundedRect(QRectF(row), kCornerRadius, kCornerRadius);
        painter->fillPath(background, design::toQColor(DesignTokens::accentFillColor.resolved(dark_)));
    }

    const QRect text = row.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    const QFont& titleFont = selected ? selectedTitleFont_ : titleFont_;
    const QFontMetrics titleMetrics(titleFont);
    painter->setFont(titleFont);
    painter->setPen(selected ? QColor(Qt::white) : design::toQColor(DesignTokens::primaryTextColor.resolved(dark_)));
    // The display text is already a single-line preview; here it is only cut to the text area's
    // width.
    const QString title = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
    painter->drawText(QRect(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft, title);

    const QString content = index.data(PromptListModel::ContentRole).toString();
    // Empty content draws nothing under the title, and because the height is fixed the two content
    // lines stay blank.
    if (!content.isEmpty()) {
        painter->setFont(contentFont_);
        painter->setPen(selected ? design::withAlpha(Qt::white, DesignTokens::selectedSecondaryTextOpacity)
                                 : design::toQColor(DesignTokens::secondaryTextColor.resolved(dark_)));
        const QFontMetrics contentMetrics(contentFont_);
        int y = text.top() + titleMetrics.height() + kLineSpacing;
        for (const QString& line : contentLines(content, contentFont_, text.width())) {
            painter->drawText(QRect(text.left(), y, text.width(), contentMetrics.height()), Qt::AlignLeft, line);
            // Advances by lineSpacing, the same per-line amount rowHeight reserves, so two lines
            // always fit.
            y += contentMetrics.lineSpacing();
        }
    }
    painter->restore();
}

}  // namespace quorvel
