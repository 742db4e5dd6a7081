/*
 * Picks which X11 clipboard targets to copy when the clipboard is saved. It drops protocol and
 * resource targets, keeps one plain-text target under text/plain and one image target, and keeps
 * every other target under its own name.
 */
#include "ClipboardFormats.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace quorvel {

namespace {

// Targets that are no content: the selection protocol's own, the image form Qt
// derives from the real image formats, and X resources that end with their owner.
constexpr std::array<std::string_view, 14> kNotContent = {"TARGETS",         "MULTIPLE",     "TIMESTAMP",
                                                          "SAVE_TARGETS",    "DELETE",       "INSERT_SELECTION",
                                                          "INSERT_PROPERTY", "TARGET_SIZES", "application/x-qt-image",
                                                          "PIXMAP",          "BITMAP",       "DRAWABLE",
                                                          "COLORMAP",        "FOREGROUND"};

// The names of plain text, best first. Qt offers all of them for the one text kept.
constexpr std::array<std::string_view, 4> kTextTargets = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                                          "STRING"};

bool contains(const auto& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// TEXT and COMPOUND_TEXT count as text but are never preferred, so formatsToCopy always drops
// them.
bool isPlainText(std::string_view target) {
    return contains(kTextTargets, target) || target == "TEXT" || target == "COMPOUND_TEXT" ||
           target.starts_with("text/plain;");
}

bool isImage(std::string_view target) { return target.starts_with("image/"); }

std::optional<std::string_view> preferredText(const std::vector<std::string>& targets) {
    for (std::string_view name : kTextTargets) {
        if (contains(targets, name)) return name;
    }
    return std::nullopt;
}

// PNG wins when offered; otherwise the first image target in the owner's order is chosen, e.g.
// image/bmp before image/jpeg.
std::optional<std::string_view> preferredImage(const std::vector<std::string>& targets) {
    if (contains(targets, "image/png")) return "image/png";
    const auto first =
        std::find_if(targets.begin(), targets.end(), [](const std::string& name) { return isImage(name); });
    if (first == targets.end()) return std::nullopt;
    return *first;
}

}  // namespace

std::vector<FormatToCopy> formatsToCopy(const std::vector<std::string>& targets) {
    const std::optional<std::string_view> text = preferredText(targets);
    const std::optional<std::string_view> image = preferredImage(targets);
    std::vector<FormatToCopy> formats;
    for (const std::string& target : targets) {
        if (contains(kNotContent, target)) continue;
        // Example: for TARGETS, text/plain, UTF8_STRING, image/bmp, image/png, text/html the text
        // is UTF8_STRING and the image is image/png. TARGETS, text/plain and image/bmp drop out,
        // and text/html is kept as it is.
        const bool kept = isPlainText(target) ? target == text : !isImage(target) || target == image;
        // A target offered twice is copied once.
        const bool seen = std::any_of(formats.begin(), formats.end(),
                                      [&](const FormatToCopy& format) { return format.target == target; });
        if (!kept || seen) continue;
        if (target == text) {
            // latin1 is set only when STRING is the chosen text, which happens only when none of
            // the other three text names is offered.
            formats.push_back({target, kPlainTextType, target == "STRING"});
        } else {
            formats.push_back({target, target, false});
        }
    }
    return formats;
}

}  // namespace quorvel
