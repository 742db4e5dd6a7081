#pragma once

#include <QString>

namespace quorvel {

// What Qt draws for a menu item's or a button's label: a lone "&" marks the next letter
// as the mnemonic and is not drawn; "&&" is drawn as one "&".
inline QString shownLabel(const QString& label) {
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u'&' && ++i == label.size()) break;
        shown += label[i];
    }
    return shown;
}

}  // namespace quorvel
