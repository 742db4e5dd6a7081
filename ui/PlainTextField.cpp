#include "PlainTextField.h"

#include <QMimeData>
#include <QStringList>

namespace quorvel {

void PlainTextField::insertFromMimeData(const QMimeData* source) {
    // A source that lists nothing has nothing to paste; asking it again would wait on an
    // owner that does not answer once more.
    const QStringList formats = source->formats();
    if (formats.isEmpty()) return;
    QMimeData pasted;
    // Qt's insertion takes Markdown instead of the text when the source lists it first.
    const QString markdown = QStringLiteral("text/markdown");
    if (formats.first() == markdown) pasted.setData(markdown, source->data(markdown));
    pasted.setText(source->text());
    insertPasted(pasted);
}

void PlainTextField::insertPasted(const QMimeData& pasted) { QPlainTextEdit::insertFromMimeData(&pasted); }

}  // namespace quorvel
