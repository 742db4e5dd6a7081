#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "PlainTextField.h"

namespace quorvel {
namespace {

// Ctrl+V over the whole of what `field` holds, with `source` on the clipboard; answers what
// the field then holds.
std::string pasteOverAll(QPlainTextEdit& field, QMimeData* source) {
    QApplication::clipboard()->setMimeData(source);
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    return field.toPlainText().toStdString();
}

// Qt's own plain-text field is the measure of what a paste inserts, but for Markdown listed
// first, which Qt renders and this field pastes as written, and for a clipboard that lists
// nothing: Qt's field fails on it, and this one keeps what it held.
TEST(PlainTextFieldTest, PastesAsQtsOwnFieldAndASourceThatListsNothingInsertsNothing) {
    const struct {
        const char* source;
        std::function<void(QMimeData&)> fill;
        std::optional<std::string> asWritten = std::nullopt;  // where Qt's field is no measure
    } cases[] = {
        {"text", [](QMimeData& data) { data.setText("pasted\ntext"); }},
        {"Markdown first",
         [](QMimeData& data) {
             data.setData("text/markdown", "**bold**\nnext");
             data.setText("**bold**\nnext");
         },
         "**bold**\nnext"},
        {"Markdown after the text",
         [](QMimeData& data) {
             data.setText("**bold**\nnext");
             data.setData("text/markdown", "**bold**\nnext");
         }},
        {"HTML first",
         [](QMimeData& data) {
             data.setHtml("<b>bold</b>");
             data.setText("plain");
         }},
        {"a file list", [](QMimeData& data) { data.setUrls({QUrl("file:///tmp/notes.txt")}); }},
        {"an image", [](QMimeData& data) { data.setImageData(QImage(2, 2, QImage::Format_RGB32)); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.source);
        QPlainTextEdit qtField("held");
        auto* source = new QMimeData;
        testCase.fill(*source);
        const std::string expected = testCase.asWritten.value_or(pasteOverAll(qtField, source));

        PlainTextField field("held");
        source = new QMimeData;
        testCase.fill(*source);
        EXPECT_EQ(pasteOverAll(field, source), expected);
    }
    PlainTextField field("held");
    EXPECT_EQ(pasteOverAll(field, new QMimeData), "held");
}

}  // namespace
}  // namespace quorvel
