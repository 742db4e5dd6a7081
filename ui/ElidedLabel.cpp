/*
 * Wraps text into at most a given number of lines with a QTextLayout and elides the last of them,
 * then applies that to labels. showElided turns the text into its one-line preview, takes the
 * glyphs' overhang off the label's width and sets the joined lines as plain text. ElidedLabel
 * keeps the full text and calls showElided again on each new text, resize and font change, so what
 * it shows is always cut from fullText_ and never from what the label already displays.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QTextLayout>
#include <algorithm>

#include "common/LineBreaks.h"

namespace quorvel {

namespace {

// Takes the line by value and chops trailing whitespace one character at a time; an all-blank line
// becomes empty.
QString withoutTrailingBlanks(QString line) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    return line;
}

}  // namespace

QStringList elidedLines(const QString& written, const QFont& font, int width, int maxLines) {
    // Each line break starts a line: the layout breaks lines at U+2028 alone.
    const QString text = QString::fromStdString(replacingLineBreaks(written.toStdString(), "\u2028"));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // The loop ends at maxLines lines or when the layout runs out of text; with maxLines of 0 or
    // less no line is laid out and the result is empty.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < maxLines; line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text, with its line separators turned back
        // into spaces, and elides it to the width: with maxLines 2, the second line holds
        // everything from its start onward, cut with the ellipsis.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            lines << withoutTrailingBlanks(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
        } else {
            lines << withoutTrailingBlanks(text.mid(line.textStart(), line.textLength()));
        }
    }
    layout.endLayout();
    return lines;
}

void showElided(QLabel& label, const QString& text, int maxLines) {
    const QFontMetrics metrics = label.fontMetrics();
    // Negative minimum bearings mean glyphs overhang their advance, and their sizes are added:
    // bearings of -2 on the left and -1 on the right take 3 pixels off the width. Positive
    // bearings count as 0.
    const int reach = -std::min(metrics.minLeftBearing(), 0) - std::min(metrics.minRightBearing(), 0);
    const QString line = QString::fromStdString(oneLinePreview(text.toStdString()));
    label.setTextFormat(Qt::PlainText);  // a prompt's "<i>" is text, never markup
    label.setText(elidedLines(line, label.font(), label.contentsRect().width() - reach, maxLines).join(u'\n'));
}

ElidedLabel::ElidedLabel(QWidget* parent, int maxLines) : QLabel(parent), maxLines_(maxLines) {
    // Ignored horizontally, so the label's width comes from its layout and not from its text's
    // length, which is what lets the text be cut.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    fullText_ = text;
    showElided(*this, fullText_, maxLines_);
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showElided(*this, fullText_, maxLines_);
}

// Another font takes another width.
void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) showElided(*this, fullText_, maxLines_);
}

}  // namespace quorvel
