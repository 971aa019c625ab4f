/*
 * Tests the page-category code: categoryValue turns one "<!-- -->" header line into a slash path,
 * categoryPaths splits keyword values into several paths, and categoryTree merges paths into a
 * sorted tree. The remaining tests read page files from a folder: pageFiles lists them,
 * headerOfFile returns the comment lines at the top of a file, and filesWithCategoryText finds
 * pages whose values contain a given text. The helpers only turn results into strings for
 * comparison and failure messages.
 */
#include "pages/CategoryFilter.h"

#include "support/TestFolders.h"
#include "textfiles/Cp1251.h"

#include <gtest/gtest.h>

using namespace webpages;

namespace {

// Tree lines as text, one leading "." per level.
QStringList shown(const std::vector<textfiles::TreeLine>& lines) {
    QStringList out;
    // For example, level 2 with text "b" becomes "..b".
    for (const textfiles::TreeLine& line : lines) out.append(QString(line.level, QLatin1Char('.')) + line.text);
    return out;
}

// The '|' separator keeps a list readable in a failure message.
std::string joined(const QStringList& lines) { return lines.join('|').toStdString(); }

}  // namespace

TEST(CategoryFilter, headerLineGivesItsCategoryValue) {
    struct Case {
        QString line;
        std::optional<QString> value;
    };
    const Case cases[] = {
        {"<!-- DownloadPage=\"True\"-->", "DownloadPage/True"},
        {"<!-- StopList -->", "StopList"},
        {"<!-- DownloadURL=\"http://a.ru/x/y\" -->", "DownloadURL/a.ru/x/y"},
        {"<!-- DownloadURL=\"https://a.ru/\" -->", "DownloadURL/https://a.ru/"},
        {"<!-- TreeKategory=\"Menue/Сад/\"-->", "TreeKategory/Menue/Сад/"},
        {"<!-- Date/Time= 01.02.2026 10:00:00 -->", "Date/Time= 01.02.2026 10:00:00"},
        {"<!-- SearchWords=\"a=\"b\"-->", "SearchWords/a=\"b"},
        // Only the first "http://" goes, and only the first '="' becomes a separator.
        {"<!-- x=\"http://a http://b\" -->", "x/a http://b"},
        {"<!-- UserKeywords=\" \" -->", "UserKeywords/ "},
        {"<!-- note --->", "note "},
        {"<!---->", std::nullopt},
        {"<!--   -->", std::nullopt},
        {"<!-- \" -->", std::nullopt},
        {"<!--x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(categoryValue(c.line), c.value) << c.line.toStdString();
}

TEST(CategoryFilter, keywordsAreCutAtEveryCommaAndSemicolon) {
    struct Case {
        QString line;
        QStringList paths;
    };
    // Only UserKeywords values are split. The pieces are trimmed and empty ones dropped, so a
    // value holding only a space yields no path, while UserDescription keeps its comma.
    const Case cases[] = {
        {"<!-- UserKeywords=\"a,b;c\" -->", {"UserKeywords/a", "UserKeywords/b", "UserKeywords/c"}},
        {"<!-- UserKeywords=\"a;b,c\" -->", {"UserKeywords/a", "UserKeywords/b", "UserKeywords/c"}},
        {"<!-- UserKeywords=\"a, b\" -->", {"UserKeywords/a", "UserKeywords/b"}},
        {"<!-- UserKeywords=\" дом ,, сад;\" -->", {"UserKeywords/дом", "UserKeywords/сад"}},
        {"<!-- UserKeywords=\" \" -->", {}},
        {"<!-- UserKeywords -->", {"UserKeywords"}},
        {"<!-- UserDescription=\"a, b\" -->", {"UserDescription/a, b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(categoryPaths({c.line}), c.paths) << c.line.toStdString();
}

TEST(CategoryFilter, pathsBecomeOneSortedTreeWithEachNodeOnce) {
    struct Case {
        QStringList paths;
        QStringList tree;
    };
    // Backslashes also separate, a trailing slash adds nothing, and an empty piece between "//"
    // becomes a node with an empty name. Siblings sort with a before B before b, a prefix sorts
    // before longer names, and duplicates appear once.
    const Case cases[] = {
        {{}, {}},
        {{"DownloadPage/True", "HidePage/True"}, {"DownloadPage", ".True", "HidePage", ".True"}},
        {{"b", "a", "B", "b"}, {"a", "B", "b"}},
        {{"TreeKategory/Menue/Web/", "TreeKategory/Menue/", "TreeKategory/Menue/Web"},
         {"TreeKategory", ".Menue", "..Web"}},
        {{"a\\b", "a/c"}, {"a", ".b", ".c"}},
        {{"x/a//b"}, {"x", ".a", "..", "...b"}},
        // Names that differ in case each keep their own children.
        {{"A/x", "a/y", "A/z"}, {"A", ".x", ".z", "a", ".y"}},
        {{"Ябл/1", "abc", "яблоко"}, {"abc", "Ябл", ".1", "яблоко"}},
        {{"a b/c", "a/d"}, {"a", ".d", "a b", ".c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(categoryTree(c.paths)), c.tree) << joined(c.paths);
}

TEST(CategoryFilter, pageFilesAndTheirHeadersAreReadFromTheFolder) {
    TestFolder folder;
    folder.write("a.htm", "<!-- UserKeywords=\"a,b;c\" -->\r\n<html>\r\n<!-- later -->\r\n");
    folder.write("B.HTML", "<!-- DownloadPage=\"True\"-->\n<!-- HidePage=\"True\"-->");
    folder.write("c.shtm", "<!-- StopList -->\r<p>\r");
    folder.write("d.txt", "<!-- x -->\r\n");
    folder.write("e.xhtm", "<p>\r\n");
    // A header longer than the first piece read is read whole.
    QByteArray longHeader;
    for (int i = 0; i < 5000; ++i) longHeader += "<!-- UserKeywords=\"k" + QByteArray::number(i) + "\" -->\r\n";
    folder.write("long.html", longHeader + "<html>\r\n");

    const QString dir = folder.path();
    // Only .htm, .html and .shtm files are listed, in either case, as full paths in name order;
    // .txt and .xhtm files are ignored.
    EXPECT_EQ(pageFiles(dir), (QStringList{dir + "a.htm", dir + "B.HTML", dir + "c.shtm", dir + "long.html"}));
    // The header is the leading run of comment lines and ends at the first other line. \r\n, \n
    // and \r are all accepted as line ends, and the line ends are not kept.
    EXPECT_EQ(headerOfFile(dir + "a.htm"), QStringList{"<!-- UserKeywords=\"a,b;c\" -->"});
    EXPECT_EQ(headerOfFile(dir + "B.HTML"), (QStringList{"<!-- DownloadPage=\"True\"-->", "<!-- HidePage=\"True\"-->"}));
    EXPECT_EQ(headerOfFile(dir + "c.shtm"), QStringList{"<!-- StopList -->"});
    EXPECT_EQ(headerOfFile(dir + "long.html").size(), 5000);
    EXPECT_EQ(headerOfFile(dir + "long.html").last(), "<!-- UserKeywords=\"k4999\" -->");
    // A missing file or folder gives an empty result.
    EXPECT_TRUE(headerOfFile(dir + "missing.htm").isEmpty());
    EXPECT_TRUE(pageFiles(dir + "none/").isEmpty());
}

TEST(CategoryFilter, fileSearchListsPagesWhoseValuesHoldAMarkedText) {
    TestFolder folder;
    // Written in Cp1251, so the Cyrillic search below only succeeds if headers are decoded from
    // that encoding.
    folder.write("A.HTM", textfiles::encodeCp1251(u"<!-- UserKeywords=\"музыка, джаз\" -->\r\n"));
    folder.write("both.html", "<!-- DownloadPage=\"True\"-->\r\n<!-- HidePage=\"True\"-->\r\n");
    folder.write("hidden.shtm", "<!-- HidePage=\"True\"-->\r\n");
    // HidePage here comes after a non-comment line, so it lies outside the header and plain is
    // never listed.
    folder.write("plain.htm", "<html>\r\n<!-- HidePage=\"True\"-->\r\n");
    const QString dir = folder.path();
    const QStringList files = pageFiles(dir);
    struct Case {
        QStringList texts;
        QStringList listed;
    };
    // Matching is case-sensitive ("true" finds nothing). No texts list nothing, and several texts
    // list each page that holds any of them.
    const Case cases[] = {
        {{}, {}},
        {{"True"}, {"both", "hidden"}},
        {{"DownloadPage"}, {"both"}},
        {{"джаз", "DownloadPage"}, {"A.HTM", "both"}},
        {{"true"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(filesWithCategoryText(dir, files, c.texts), c.listed) << joined(c.texts);
    EXPECT_EQ(listedName(dir, dir + "x.html"), "x");
    // A lower-case extension is dropped and an upper-case one is kept, which is why A.HTM is
    // listed in full.
    EXPECT_EQ(listedName(dir, dir + "x.SHTM"), "x.SHTM");
    EXPECT_EQ(listedName(dir, dir + "html"), "");
}
