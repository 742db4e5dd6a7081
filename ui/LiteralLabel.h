#pragma once

#include <QString>
#include <string>

namespace quorvel {

// A menu item's or a button's label that shows `text` as written. Qt reads "&" there as
// the mark of a keyboard mnemonic ("Q&A Notes" would show as "QA Notes" with the A
// underlined), so text the user wrote (prompt titles, category names) goes through here.
inline QString literalLabel(QString text) { return text.replace(u'&', QStringLiteral("&&")); }
inline QString literalLabel(const std::string& text) { return literalLabel(QString::fromStdString(text)); }

}  // namespace quorvel
