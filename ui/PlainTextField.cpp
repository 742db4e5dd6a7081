#include "PlainTextField.h"

#include <QMimeData>
#include <QStringList>

namespace quorvel {

void PlainTextField::insertFromMimeData(const QMimeData* source) {
    // A source that lists nothing has nothing to paste; asking it again would wait on an
    // owner that does not answer once more.
    const QStringList formats = source->formats();
    if (formats.isEmpty()) return;
    // Only the text: Qt's insertion would render Markdown listed first, and a prompt keeps
    // what was pasted as it was written.
    QMimeData pasted;
    pasted.setText(source->text());
    insertPasted(pasted);
}

void PlainTextField::insertPasted(const QMimeData& pasted) { QPlainTextEdit::insertFromMimeData(&pasted); }

}  // namespace quorvel
