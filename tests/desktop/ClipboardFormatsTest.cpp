/*
 * Checks formatsToCopy, which picks, from the target names a clipboard owner offers, the ones to
 * copy, each paired with the name to store it under.
 */
#include "ClipboardFormats.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Per the cases, the protocol targets of the first case are dropped. Of the text targets one is
// kept: UTF8_STRING first, then text/plain;charset=utf-8, then STRING. Each is stored as
// text/plain, and the third member is set only for the Latin-1 STRING. Of the images one is kept:
// image/png first, otherwise image/tiff ahead of image/jpeg. Other formats keep their own names in
// the order offered, and a repeated text/html appears once.
TEST(ClipboardFormatsTest, KeepsOneTextOneImageAndEveryOtherFormat) {
    struct Case {
        const char* name;
        std::vector<std::string> offered;
        std::vector<FormatToCopy> copied;
    };
    const Case cases[] = {
        {"nothing but protocol targets",
         {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "TARGET_SIZES"},
         {}},
        {"the text of a Qt application",
         {"TARGETS", "text/plain", "UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT"},
         {{"UTF8_STRING", "text/plain", false}}},
        {"the text of a GTK application",
         {"TIMESTAMP", "TARGETS", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT", "UTF8_STRING"},
         {{"UTF8_STRING", "text/plain", false}}},
        {"UTF-8 by its MIME name",
         {"text/plain", "text/plain;charset=utf-8"},
         {{"text/plain;charset=utf-8", "text/plain", false}}},
        {"Latin-1 alone", {"TEXT", "STRING"}, {{"STRING", "text/plain", true}}},
        {"an image in every encoding Qt writes",
         {"application/x-qt-image", "image/bmp", "image/jpeg", "image/png", "image/ppm", "PIXMAP"},
         {{"image/png", "image/png", false}}},
        {"an image without PNG", {"BITMAP", "image/tiff", "image/jpeg"}, {{"image/tiff", "image/tiff", false}}},
        {"rich text, files and custom data beside the text",
         {"text/html", "UTF8_STRING", "text/uri-list", "x-special/gnome-copied-files", "application/x-sheet",
          "x-kde-passwordManagerHint", "text/html"},
         {{"text/html", "text/html", false},
          {"UTF8_STRING", "text/plain", false},
          {"text/uri-list", "text/uri-list", false},
          {"x-special/gnome-copied-files", "x-special/gnome-copied-files", false},
          {"application/x-sheet", "application/x-sheet", false},
          {"x-kde-passwordManagerHint", "x-kde-passwordManagerHint", false}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(formatsToCopy(each.offered), each.copied);
    }
}

}  // namespace
}  // namespace quorvel
