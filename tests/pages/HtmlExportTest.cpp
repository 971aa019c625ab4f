/*
 * Checks the page-export helpers: turning names into page file names, escaping hrefs and text,
 * reading note text from RTF or windows-1251 bytes, and the exact line lists of node pages,
 * one-file sections and index pages. Each test passes literal input and compares whole outputs.
 * The expected lists therefore fix the exact layout, including tag case, the include lines around
 * the body and the order of the head lines.
 */
#include "pages/HtmlExport.h"

#include <gtest/gtest.h>

using namespace webpages;

// Letters map to Latin the same way in either case, and spaces become underscores. Ё, ё, Ü, digits
// and punctuation pass through, and ASCII letters are lower-cased. Each letter of the table gives
// exactly one character, so the 32-letter rows give 32 characters. As the first two cases show, й
// and и give the same letter.
TEST(HtmlExport, changeLitersTransliteratesEveryLetterOfTheTable) {
    struct Case {
        QString name;
        QString page;
    };
    const Case cases[] = {
        {"Мой сайт", "moi_sait"},
        {"Мои сайт", "moi_sait"},
        {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "abvgdezziiklmnoprstufhccss_i_jyi"},
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "abvgdezziiklmnoprstufhccss_i_jyi"},
        {"Ёлка ё", "Ёlka_ё"},
        {"ABC xyz-09.!?", "abc_xyz-09.!?"},
        {"Ü", "Ü"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ChangeLiters(c.name), c.page) << c.name.toStdString();
    // The flag chooses between the name as given and its transliteration.
    EXPECT_EQ(pageBaseName("Мой сайт", false), "Мой сайт");
    EXPECT_EQ(pageBaseName("Мой сайт", true), "moi_sait");
}

TEST(HtmlExport, hrefsAndTextKeepTheirMeaningInThePage) {
    // Only %, ", # and ? are percent-encoded. Spaces and Cyrillic stay as written.
    EXPECT_EQ(hrefOf("a b.html"), "a b.html");
    EXPECT_EQ(hrefOf("100% \"x\" #1?.html"), "100%25 %22x%22 %231%3F.html");
    EXPECT_EQ(hrefOf("Мой.htm"), "Мой.htm");
    // ☃ and 😀 become decimal references (9731, 128512), while Cyrillic and € stay. A C1 control
    // character also stays, and markup and references already in the text are left alone.
    EXPECT_EQ(withCharacterReferences("Снег ☃ and € and 😀"), "Снег &#9731; and € and &#128512;");
    EXPECT_EQ(withCharacterReferences(QString(QChar(0x0098))), QString(QChar(0x0098)));
    EXPECT_EQ(withCharacterReferences("<b>&amp;"), "<b>&amp;");
}

TEST(HtmlExport, textFromNotesNamesAndKeywordsShowsAsWritten) {
    struct Case {
        QString text;
        QString content;
        QString attribute;
    };
    // htmlText escapes <, > and & only, and htmlAttribute also escapes the double quote. An entity
    // already in the text is escaped again, so &amp; becomes &amp;amp;.
    const Case cases[] = {
        {"if a<b and c>d then stop", "if a&lt;b and c&gt;d then stop", "if a&lt;b and c&gt;d then stop"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"say \"hi\"", "say \"hi\"", "say &quot;hi&quot;"},
        {"<script>x()</script>", "&lt;script&gt;x()&lt;/script&gt;", "&lt;script&gt;x()&lt;/script&gt;"},
        {"Снег ☃", "Снег ☃", "Снег ☃"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmlText(c.text), c.content) << c.text.toStdString();
        EXPECT_EQ(htmlAttribute(c.text), c.attribute) << c.text.toStdString();
    }
    // The title, heading and paragraphs are escaped as text. Keywords and description go inside
    // META attributes, so they take the quote escaping.
    const QStringList page = nodePageLines("A & <B>", {"<i>", "x>y"}, "k \"1\"", "d&", {});
    EXPECT_EQ(page.mid(2, 2), (QStringList{"<META content=\"k &quot;1&quot;\" name=keywords>", "<META content=\"d&amp;\" name=description>"}));
    EXPECT_TRUE(page.contains("<title>A &amp; &lt;B&gt;</title>"));
    EXPECT_TRUE(page.contains("<h2 align=\"center\">&lt;i&gt;</h2>"));
    EXPECT_TRUE(page.contains("<p>x&gt;y</p>"));
    EXPECT_EQ(oneFileSection({"<i>", "a&b", "material/a&b<c>.gif"}),
              (QStringList{"<p></p>", "<h2 align=\"center\">&lt;i&gt;</h2>", "<p>a&amp;b</p>",
                           "<p align=\"center\"><img src=\"material/a&amp;b&lt;c&gt;.gif\"></p>"}));
    EXPECT_EQ(indexEntryLines(2, "A & <B>", "a&b.html"), QStringList{"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"a&amp;b.html\">A &amp; &lt;B&gt;</a><br>"});
    // An empty href gives the escaped name as plain text, not a link.
    EXPECT_EQ(indexEntryLines(2, "<B>", ""), QStringList{"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&lt;B&gt;<br>"});
    EXPECT_TRUE(indexPageLines("Tom & Jerry", {}).contains("<h1 align=\"center\">Tom &amp; Jerry</h1>"));
}

TEST(HtmlExport, noteTextIsOneLinePerParagraph) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QStringList> lines;
    };
    // RTF code-page escapes decode as windows-1251, and \par and \line each end a line. Bytes
    // without an RTF header decode as windows-1251 and split on CRLF, keeping blank lines. Empty
    // input gives an empty list, not nullopt.
    const Case cases[] = {
        {"rtf", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par Second\\line line\\par}",
         QStringList{"Привет", "Second", "line"}},
        {"empty rtf", "{\\rtf1\\ansi }", QStringList{}},
        {"plain windows-1251", "\xcf\xf0\xe8\xe2\xe5\xf2\r\n\r\nend", QStringList{"Привет", "", "end"}},
        {"empty", "", QStringList{}},
    };
    for (const Case& c : cases) EXPECT_EQ(noteTextLines(c.bytes), c.lines) << c.name;
    // holdsText is false when there are no lines or every line is blank or whitespace.
    EXPECT_FALSE(holdsText({}));
    EXPECT_FALSE(holdsText({" ", "\t"}));
    EXPECT_TRUE(holdsText({"", "a"}));
}

TEST(HtmlExport, nodePageHasItsHeadTextAndTheUsersParts) {
    const QStringList text{"Title", "line 1", "material/pic.gif"};
    // The first text line becomes the h2 heading and the rest become paragraphs. Here a material/
    // line stays a plain paragraph. Without user parts, include lines for f1.html and f2.html
    // frame the body.
    EXPECT_EQ(nodePageLines("Узел", text, "k1, k2", "about", {}),
              (QStringList{"<html><head>", kCharsetLine, "<META content=\"k1, k2\" name=keywords>",
                           "<META content=\"about\" name=description>", "<title>Узел</title>",
                           "<body style=\"font-family: Arial\">", "</head>", "<!--#include file=\"f1.html\"-->",
                           "<h2 align=\"center\">Title</h2>", "<p>line 1</p>", "<p>material/pic.gif</p>",
                           "<!--#include file=\"f2.html\"-->", "</BODY>", "</HTML>"}));
    // The first part goes after the META lines and before the title. The second and third take the
    // places of the f1 and f2 includes. An empty text still gives an empty h2.
    const PageParts parts{{"<meta name=a>"}, {"<div>top</div>"}, {"<div>bottom</div>", "<hr>"}};
    EXPECT_EQ(nodePageLines("n", {}, "", "", parts),
              (QStringList{"<html><head>", kCharsetLine, "<META content=\"\" name=keywords>", "<META content=\"\" name=description>",
                           "<meta name=a>", "<title>n</title>", "<body style=\"font-family: Arial\">", "</head>",
                           "<div>top</div>", "<h2 align=\"center\"></h2>", "<div>bottom</div>", "<hr>", "</BODY>", "</HTML>"}));
}

TEST(HtmlExport, oneFileSectionShowsMaterialLinesAsPictures) {
    // Lines starting with material/ in any letter case become centred pictures, and a shorter
    // prefix stays a paragraph. The section opens with an empty paragraph.
    EXPECT_EQ(oneFileSection({"Title", "line", "material/pic.gif", "MATERIAL/a\"b.gif", "materia"}),
              (QStringList{"<p></p>", "<h2 align=\"center\">Title</h2>", "<p>line</p>",
                           "<p align=\"center\"><img src=\"material/pic.gif\"></p>",
                           "<p align=\"center\"><img src=\"MATERIAL/a%22b.gif\"></p>", "<p>materia</p>"}));
    // Only the head is added, with no closing tags after the section.
    EXPECT_EQ(oneFilePageLines({"<p>x</p>"}),
              (QStringList{"<html><head>", kCharsetLine, "<body style=\"font-family: Arial\">", "</head>", "<p>x</p>"}));
}

TEST(HtmlExport, indexEntriesAreIndentedPerLevel) {
    struct Case {
        int level;
        QString name;
        QString href;
        QStringList lines;
    };
    // Levels 0 and 1 open a new paragraph first. Level 1 indents by three &nbsp; and level 2 by
    // six.
    const Case cases[] = {
        {1, "Раздел", "razdel.html", {"</p><p>", "&nbsp;&nbsp;&nbsp;<a href=\"razdel.html\">Раздел</a><br>"}},
        {0, "Top", "", {"</p><p>", "Top<br>"}},
        {2, "Leaf", "", {"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Leaf<br>"}},
        {2, "", "", {"&nbsp;&nbsp;&nbsp;<br>"}},
        {1, "", "", {"</p><p>", "<br>"}},
    };
    for (const Case& c : cases) EXPECT_EQ(indexEntryLines(c.level, c.name, c.href), c.lines) << c.name.toStdString();
    // The expected list fixes the index page's layout as written, with blank title and META
    // values.
    EXPECT_EQ(indexPageLines("Menue", {"<br>"}),
              (QStringList{kCharsetLine, "<META content=\" \" name=keywords>", "<META content=\" \" name=description>",
                           "<title>  </title>", "<BODY><HTML>", "<!--#include file=\"f1.html\"-->",
                           "<h1 align=\"center\">Menue</h1>", "<br>", "<!--#include file=\"f2.html\"-->", "</HTML></BODY>"}));
}
