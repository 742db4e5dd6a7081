/*
 * Lays out and paints each row of the log list: a fixed-width time column, a level badge, a
 * category column, and a message that wraps over the rest of the row. columns() is the single
 * layout routine. sizeHint() runs it on a zero-height row as wide as the viewport to learn the
 * row's height. paint() runs it again on the item rect minus the row gap, so both agree as long as
 * the viewport and the item rect are equally wide. All text uses monospaced fonts that the
 * constructor builds once.
 */
#include "settings/LogEntryDelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <limits>

#include "Design.h"
#include "ElidedLabel.h"
#include "foundation/LogService.h"
#include "settings/LogListModel.h"

namespace quorvel {

using namespace DesignTokens;

namespace {

// Row geometry in pixels. The three columns before the message take 80 + 60 + 100 plus an 8-pixel
// gap after each, so the message starts 264 pixels inside the left margin.
constexpr int kHorizontalMargin = 12;
constexpr int kVerticalPadding = 2;
constexpr int kSpacing = 8;
constexpr int kRowGap = 2;  // below each row
constexpr int kTimeWidth = 80;
constexpr int kBadgeWidth = 60;
constexpr int kCategoryWidth = 100;
constexpr int kBadgeHorizontalPadding = 6;
constexpr int kBadgeVerticalPadding = 2;

// Starts from the design font at the given size and weight, then asks for a monospaced family,
// with the style hint as the fallback when neither named family is installed.
QFont monospaced(double points, FontWeight weight = FontWeight::regular) {
    QFont font = design::font(points, weight);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// The level's own colour, used for the row tint in paint(). The return after the switch covers any
// value outside the enumerators, such as an int cast back from a model role.
DynamicColor levelColor(LogLevel level) {
    switch (level) {
        case LogLevel::info: return blueColor;
        case LogLevel::warning: return orangeColor;
        case LogLevel::error: return redColor;
        case LogLevel::debug: return purpleColor;
        case LogLevel::success: return successColor;
    }
    return blueColor;
}

// Under the badge's white title.
DynamicColor levelFillColor(LogLevel level) {
    switch (level) {
        case LogLevel::info: return accentFillColor;
        case LogLevel::warning: return orangeFillColor;
        case LogLevel::error: return redFillColor;
        case LogLevel::debug: return purpleFillColor;
        case LogLevel::success: return greenFillColor;
    }
    return accentFillColor;
}

}  // namespace

// Keeps the viewport so sizeHint() can size rows by its width. Time and message follow the caption
// size, while badge and category use 11-point medium.
LogEntryDelegate::LogEntryDelegate(QWidget* viewport, QObject* parent)
    : QStyledItemDelegate(parent),
      viewport_(viewport),
      timeFont_(monospaced(textStyleMetrics(TextStyle::caption).points)),
      badgeFont_(monospaced(11, FontWeight::medium)),
      categoryFont_(monospaced(11, FontWeight::medium)),
      messageFont_(monospaced(textStyleMetrics(TextStyle::caption).points)) {}

// Every line break of the message starts a line, and a word too long for its line is broken
// within: a path or a JSON text wraps as a sentence does.
QString LogEntryDelegate::wrappedMessage(const QString& message, int width) const {
    // A width below 1, which happens when the row is narrower than the fixed columns, is raised to
    // 1 so wrapping still gets a positive width.
    return elidedLines(message, messageFont_, std::max(width, 1), std::numeric_limits<int>::max()).join(u'\n');
}

LogEntryDelegate::Columns LogEntryDelegate::columns(const QRect& row, const QString& message) const {
    // The row less 12 pixels on each side and 2 at the top and bottom.
    const QRect inner = row.adjusted(kHorizontalMargin, kVerticalPadding, -kHorizontalMargin, -kVerticalPadding);
    // One band is the badge font's height plus 2 pixels above and below. Time, badge and category
    // all take this height.
    const int lineHeight = QFontMetrics(badgeFont_).height() + 2 * kBadgeVerticalPadding;
    Columns result;
    int x = inner.left();
    result.time = QRect(x, inner.top(), kTimeWidth, lineHeight);
    x += kTimeWidth + kSpacing;
    result.badge = QRect(x, inner.top(), kBadgeWidth, lineHeight);
    x += kBadgeWidth + kSpacing;
    result.category = QRect(x, inner.top(), kCategoryWidth, lineHeight);
    x += kCategoryWidth + kSpacing;
    // inner.right() is inclusive, hence the +1. For an 800-pixel row, inner spans 12 to 787 and
    // the message starts at 276, so it gets 788 - 276 = 512 pixels.
    const int messageWidth = inner.right() + 1 - x;
    // The first message line sits on the same baseline band as the badge.
    const int messageTop = inner.top() + (lineHeight - QFontMetrics(messageFont_).height()) / 2;
    result.wrappedMessage = wrappedMessage(message, messageWidth);
    // With flags 0, Qt measures the line feeds from wrappedMessage() as separate lines, so this
    // height grows with each wrapped line.
    const int messageHeight = QFontMetrics(messageFont_).boundingRect(QRect(), 0, result.wrappedMessage).height();
    result.message = QRect(x, messageTop, messageWidth, messageHeight);
    return result;
}

// The option is ignored, and the layout is measured on a zero-height row at y 0. Height is the
// bottom of whichever is lower, badge or message, plus one for QRect's inclusive bottom, plus the
// 2-pixel padding and the 2-pixel gap. For example, a badge ending at y 20 with a shorter message
// gives 20 + 1 + 2 + 2 = 25.
QSize LogEntryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = viewport_->width();
    const Columns parts = columns(QRect(0, 0, width, 0), index.data(LogListModel::MessageRole).toString());
    const int contentBottom = std::max(parts.badge.bottom(), parts.message.bottom());
    return {width, contentBottom + 1 + kVerticalPadding + kRowGap};
}

void LogEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto level = static_cast<LogLevel>(index.data(LogListModel::LevelRole).toInt());
    const QString message = index.data(LogListModel::MessageRole).toString();
    // The bottom 2 pixels of each row stay unpainted, giving the gap between rows that sizeHint()
    // reserved.
    const QRect row = option.rect.adjusted(0, 0, 0, -kRowGap);
    const Columns parts = columns(row, message);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Selection takes precedence over the level tint. Only error and warning rows get a 10% wash
    // of their level colour; other rows are left unfilled.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(row, design::withAlpha(design::color(accentColor), 0.22));
    } else if (level == LogLevel::error || level == LogLevel::warning) {
        painter->fillRect(row, design::withAlpha(design::color(levelColor(level)), 0.10));
    }

    painter->setFont(timeFont_);
    painter->setPen(design::color(secondaryTextColor));
    painter->drawText(parts.time, Qt::AlignLeft | Qt::AlignVCenter, index.data(LogListModel::TimeRole).toString());

    // The badge shows the level's raw name, read as UTF-8 bytes of the given length.
    const QString levelText = QString::fromUtf8(rawValue(level).data(), static_cast<int>(rawValue(level).size()));
    const int badgeTextWidth = QFontMetrics(badgeFont_).horizontalAdvance(levelText);
    // The badge hugs its text with 6 pixels per side, is capped at the 60-pixel column, and is
    // centred in it. A 30-pixel name gives a 42-pixel badge that starts 9 pixels into the column.
    const int badgeWidth = std::min(badgeTextWidth + 2 * kBadgeHorizontalPadding, parts.badge.width());
    const QRect badge(parts.badge.center().x() - badgeWidth / 2, parts.badge.top(), badgeWidth, parts.badge.height());
    painter->setPen(Qt::NoPen);
    painter->setBrush(design::color(levelFillColor(level)));
    painter->drawRoundedRect(badge, 4, 4);
    painter->setFont(badgeFont_);
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, levelText);

    painter->setFont(categoryFont_);
    painter->setPen(design::color(secondaryTextColor));
    const QString category = index.data(LogListModel::CategoryRole).toString();
    painter->drawText(parts.category, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(categoryFont_).elidedText(category, Qt::ElideRight, parts.category.width()));

    painter->setFont(messageFont_);
    painter->setPen(design::color(primaryTextColor));
    // Drawn top-aligned into the rect that columns() sized, using the line feeds already inserted,
    // so the painted lines match the measured height.
    painter->drawText(parts.message, Qt::AlignLeft | Qt::AlignTop, parts.wrappedMessage);
    painter->restore();
}

}  // namespace quorvel
