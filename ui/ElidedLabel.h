#pragma once

#include <QLabel>
#include <QString>

namespace quorvel {

// Shows `text` in one line of `label`, each line break as one space, cut with "…" where it
// is too long. Glyphs may reach past their advance (the first letter of right-to-left text
// at the right edge): the text leaves room for the widest such reach on both sides.
void showElided(QLabel& label, const QString& text);

// A one-line label that takes the width its layout gives it, not its text's, and shows as
// much of its text as fits there, cut with "…".
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString fullText_;
};

}  // namespace quorvel
