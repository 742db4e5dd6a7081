#pragma once

#include <QString>
#include <string_view>

namespace quorvel {

// The text of the UTF-8 `text`, every character of it. QString::fromUtf8 (and
// fromStdString) drops a leading U+FEFF as a byte-order mark: a prompt that begins with
// one keeps it.
QString wholeText(std::string_view text);

}  // namespace quorvel
