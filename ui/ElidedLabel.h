#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace quorvel {

// `text` laid out in `font` in lines `width` pixels wide, broken at word boundaries, within
// a word too long for its line and at each line break: its first `maxLines` lines, the last one
// holding the rest of the text cut with "…" where it does not fit. Blanks that end a line
// are left out, so that centred lines are centred on their text.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines);

// Shows `text` in `label`, as plain text, by the one-line preview rule (each line break and
// tab as one space), wrapped onto at most `maxLines` lines of the label's width and cut with
// "…" where it is too long. Glyphs may reach past their advance (the first letter of right-to-left
// text at the right edge): the text leaves room for the widest such reach on both sides.
void showElided(QLabel& label, const QString& text, int maxLines = 1);

// A label of at most `maxLines` lines that takes the width its layout gives it, not its
// text's, and shows as much of its text as fits there, cut with "…".
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr, int maxLines = 1);

    void setFullText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString fullText_;
    int maxLines_;
};

}  // namespace quorvel
