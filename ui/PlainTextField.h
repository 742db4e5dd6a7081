#pragma once

#include <QPlainTextEdit>

class QMimeData;

namespace quorvel {

// A multi-line plain-text field that reads what is pasted or dropped into it once. Qt's
// own insertion looks at the first format the source lists before asking whether there is
// one, and reads the source again after that: a clipboard with no owner lists none (its
// owner quit before the paste, or while the paste asked it for its formats), and Qt's
// insertion then reads past the end of an empty list. This field reads the source's text
// into a copy, inserts nothing when the source lists nothing, and hands the copy to Qt's
// insertion: Markdown is pasted as written, not rendered.
class PlainTextField : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) final;
    // Inserts the copy of a paste or a drop, as a plain QPlainTextEdit inserts its text.
    virtual void insertPasted(const QMimeData& pasted);
};

}  // namespace quorvel
