/*
 * Decodes UTF-8 while keeping a leading U+FEFF as text, with a decoder that starts fresh on each
 * call.
 */
#include "Utf8Text.h"

#include <QStringDecoder>

namespace quorvel {

QString wholeText(std::string_view text) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace quorvel
