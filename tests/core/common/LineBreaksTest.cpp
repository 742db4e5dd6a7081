#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/LineBreaks.h"

namespace quorvel {
namespace {

// A preview leaves out the breaks a text begins with and shows each other break, and each
// tab, as one space.
TEST(LineBreaksTest, EachKindOfBreakEndsTheFirstLineAndShowsAsOneSpace) {
    const struct {
        const char* name;
        std::string text;
        std::string firstLine;
        std::string preview;
    } cases[] = {
        {"no break", "one line", "one line", "one line"},
        {"empty", "", "", ""},
        {"LF", "a\nb", "a", "a b"},
        {"CR LF", "a\r\nb", "a", "a b"},
        {"lone CR", "a\rb", "a", "a b"},
        {"line separator", "a\u2028b", "a", "a b"},
        {"paragraph separator", "a\u2029b", "a", "a b"},
        {"next line", "a\u0085b", "a", "a b"},
        {"mixed", "A\rB\r\nC\u2029D\u2028E\nF\u0085G", "A", "A B C D E F G"},
        {"LF CR is two breaks", "a\n\rb", "a", "a  b"},
        {"a lone CR before CR LF", "a\r\r\nb", "a", "a  b"},
        {"at both ends", "\r\nmiddle\u2029", "", "middle "},
        {"CR at the end", "end\r", "end", "end "},
        {"breaks only", "\u2028\n", "", ""},
        {"each kind leading", "\n\r\n\r\u2028\u2029\u0085text", "", "text"},
        {"a line separator leading", "\u2028Title", "", "Title"},
        {"tabs", "\tTitle\tT\t\t", "\tTitle\tT\t\t", " Title T  "},
        {"breaks and tabs", "Two\r\nLines\u2029Title\tT", "Two", "Two Lines Title T"},
        {"blanks before a break are no break", " \nx", " ", "  x"},
        // Characters whose UTF-8 is close to the separators', and blanks that are no breaks.
        {"no look-alikes", "a\u2027b\u202Ac\u00A0d\u0084e\u00C5f", "a\u2027b\u202Ac\u00A0d\u0084e\u00C5f",
         "a\u2027b\u202Ac\u00A0d e\u00C5f"},
        {"after multi-byte characters", "\u00E9\U0001F600\u2029x", "\u00E9\U0001F600", "\u00E9\U0001F600 x"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(firstLineOf(testCase.text), testCase.firstLine);
        EXPECT_EQ(oneLinePreview(testCase.text), testCase.preview);
    }
}

TEST(LineBreaksTest, ABreakIsMeasuredWhereItBeginsAndU2028AndU0085KeepTheirParagraph) {
    const struct {
        std::string text;
        std::size_t offset;
        std::size_t length;
    } cases[] = {
        {"a\nb", 1, 1},     {"a\r\nb", 1, 2},   {"a\r\nb", 2, 1},   {"a\rb", 1, 1},
        {"a\u2028b", 1, 3}, {"a\u2029b", 1, 3}, {"a\u2029b", 2, 0},                  // within the separator
        {"a\u0085b", 1, 2}, {"a\u0084b", 1, 0}, {"a\nb", 0, 0},     {"a\nb", 3, 0},  // past the end
        {"\u2027", 0, 0},   {"\xE2\x80", 0, 0},                                      // a separator cut short is none
    };
    for (const auto& [text, offset, length] : cases) {
        EXPECT_EQ(lineBreakLength(text, offset), length)
            << "offset " << offset << " in " << testing::PrintToString(text);
    }
    for (const char32_t character : {U'\n', U'\r', U'\u2029'}) EXPECT_TRUE(endsParagraph(character));
    for (const char32_t character : {U'\u2028', U'\u0085'}) {
        EXPECT_TRUE(isLineBreak(character));
        EXPECT_FALSE(endsParagraph(character));
    }
    for (const char32_t character : {U'a', U'\t', U'\v', U'\f', U'\u0084', U'\u00A0', U'\uFDD0'})
        EXPECT_FALSE(isLineBreak(character));
}

// Every control character but tab draws as a box or breaks the line in a one-line view: the
// preview reads it as a line break. The text keeps it: only U+0085 also ends its first line.
TEST(LineBreaksTest, EachControlCharacterReadsAsALineBreakInAOneLinePreview) {
    std::vector<char32_t> controls;
    for (char32_t character = 0; character < 0x20; ++character) {
        if (character != U'\t') controls.push_back(character);
    }
    for (char32_t character = 0x7F; character <= 0x9F; ++character) controls.push_back(character);
    for (const char32_t control : controls) {
        // In UTF-8 a C1 control is 0xC2 and the control's own byte.
        const std::string character = control < 0x80 ? std::string(1, static_cast<char>(control))
                                                     : std::string{'\xC2', static_cast<char>(control)};
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(control));
        EXPECT_EQ(oneLinePreview("a" + character + "b"), "a b");
        EXPECT_EQ(oneLinePreview(character + "\n" + character + "Title" + character), "Title ");
        EXPECT_EQ(oneLinePreview("Two" + character + "\r\nLines"), "Two  Lines");
        EXPECT_EQ(previewInSentence("Work" + character + "Notes"), "Work Notes");
        EXPECT_EQ(linesPreview(character + "First" + character + "Second"), "First\nSecond");
    }
    // Their neighbours are no controls; a tab shows as a space where it stands.
    const struct {
        std::string text;
        std::string preview;
    } kept[] = {{" ~\u00A0\u00A1", " ~\u00A0\u00A1"}, {"\tTab\t", " Tab "}, {"\u200Bx", "\u200Bx"}};
    for (const auto& [text, preview] : kept) EXPECT_EQ(oneLinePreview(text), preview) << text;
}

// A preview of a few lines starts a line at each break, and at each control character but
// tab; the breaks it begins with make no empty line.
TEST(LineBreaksTest, ALinesPreviewHasOneLFForEachBreakOrControlCharacter) {
    const struct {
        std::string text;
        std::string preview;
    } cases[] = {
        {"one line", "one line"},
        {"a\r\nb\rc\u2028d\u2029e\u0085f", "a\nb\nc\nd\ne\nf"},
        {"\u2028\r\n\vfirst\v\fsecond", "first\n\nsecond"},
        {"tab\tstays\t", "tab\tstays\t"},
        {"end\n", "end\n"},
        {"\v\u2029", ""},
    };
    for (const auto& [text, preview] : cases) {
        EXPECT_EQ(linesPreview(text), preview) << testing::PrintToString(text);
    }
}

// A name quoted in a sentence reads on one line and is cut after its 60th character, never
// within one: a combining accent stays with its letter.
TEST(LineBreaksTest, ANameInASentenceIsItsOneLinePreviewCutAfterSixtyCharacters) {
    const std::string sixty(60, 'w');
    std::string accented;
    for (int count = 0; count < 61; ++count) accented += "e\u0301";
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"Work", "Work"},
        {"\r\nCat\r\nOne\u2029Two\tTab", "Cat One Two Tab"},
        {sixty, sixty},
        {sixty + "w", sixty + "\u2026"},
        {std::string(300, 'x'), std::string(60, 'x') + "\u2026"},
        {accented, accented.substr(0, 60 * 3) + "\u2026"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(previewInSentence(name), shown) << name;
}

}  // namespace
}  // namespace quorvel
