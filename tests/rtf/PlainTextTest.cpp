/*
 * Checks plain-text reading and writing: each CR, LF or CR LF ends a paragraph on reading, and
 * writing gives Windows-1251 with CR LF between paragraphs.
 */
#include "RtfTestSupport.h"

#include "rtf/PlainText.h"

#include <gtest/gtest.h>

using namespace rtf;

namespace {

TEST(PlainText, everyLineEndEndsAParagraph) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"a", "a"},
        {"a\r\nb", "a|b"},
        {"a\nb\n", "a|b|"},
        {"a\rb\r\n\r\n", "a|b||"},
        {"\r\n", "|"},
        {"\n\r", "||"},
        {"\xcf\xf0\xe8\x98", "При\xC2\x98"},
    };
    // LF then CR is two line ends, not one pair, so "\n\r" reads as two empty paragraphs, both
    // ended, which joins to "||".
    for (const auto& c : cases) EXPECT_EQ(rtftest::joinedText(readPlainText(c.bytes)), c.text) << c.bytes;
}

TEST(PlainText, writesWindows1251WithCrLf) {
    rtftest::Paragraph first{{}, {rtftest::textRun("Привет, "), rtftest::textRun("ä€\tx\vy")}};
    rtftest::Paragraph picture{{}, {rtftest::Part{CharFormat{}, Picture{}}}};
    // The picture paragraph writes nothing but its line end, "ä" has no byte in this code page and
    // becomes "?", and the last CR LF is written only when the last paragraph is ended.
    EXPECT_EQ(writePlainText(rtftest::documentOf({first, picture}, true)), "\xcf\xf0\xe8\xe2\xe5\xf2, ?\x88\tx\vy\r\n\r\n");
    EXPECT_EQ(writePlainText(rtftest::documentOf({first}, false)), "\xcf\xf0\xe8\xe2\xe5\xf2, ?\x88\tx\vy");
}

TEST(PlainText, bytesSurviveReadAndWrite) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n') all.push_back(static_cast<char>(byte));
    }
    all += "\r\nend\r\n";
    EXPECT_EQ(writePlainText(readPlainText(all)), all);
}

}  // namespace
