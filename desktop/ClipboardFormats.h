#pragma once

#include <string>
#include <vector>

namespace quorvel {

// The name the one text is kept under, whichever of its targets it was copied from.
inline constexpr const char* kPlainTextType = "text/plain";

// What a read of the clipboard copies: every format worth keeping, or the text alone.
enum class ClipboardContents { everything, text };

// One format to copy from the owner of the clipboard: the X11 target to ask for and
// the name to keep its bytes under, the one Qt offers them under again.
struct FormatToCopy {
    std::string target;
    std::string mimeType;
    bool latin1 = false;  // STRING: ISO 8859-1 text, kept as UTF-8

    bool operator==(const FormatToCopy&) const = default;
};

// The formats worth copying among the targets an owner offers, in the order offered:
// one text (the UTF-8 one when there is a choice), one image (PNG when offered), and
// every other format byte for byte. Left out: the selection protocol's own targets,
// X resources (PIXMAP, ...), the other names of the text and the other encodings of
// the image, which owners derive from the one kept and restoring offers again.
std::vector<FormatToCopy> formatsToCopy(const std::vector<std::string>& targets);

}  // namespace quorvel
