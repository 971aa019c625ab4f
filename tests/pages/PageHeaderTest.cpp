/*
 * Checks the page-header helpers. These are the three readers that find one key's value among the
 * comment lines at the top of a page, each with its own case, trimming and stop rules, and the
 * helpers that read or rewrite a page's header block, tree-path line and single header lines. Each
 * test loops over a table of cases and streams the joined input into the failure message, so a
 * failing row names itself.
 */
#include "pages/PageHeader.h"

#include <gtest/gtest.h>

#include <optional>

using namespace webpages;

namespace {

// Joins with '|' so a failing row prints its whole input on one line.
std::string joined(const QStringList& lines) { return lines.join('|').toStdString(); }

}  // namespace

TEST(PageHeader, readPageHeaderIgnoringCaseReadsUpToTheHtmlLine) {
    struct Case {
        QStringList lines;
        QString key;
        std::optional<QString> value;
    };
    // The value comes back lower-cased. A leading doctype is skipped, and only a bare "<html>"
    // line in any case stops the search, not "<html lang=...>". A longer key name still matches
    // and leaks its tail into the value. A duplicate key gives the first value, and a key with no
    // quote after it gives an empty string, not nullopt.
    const Case cases[] = {
        {{"<!-- HidePage=\"True\"-->"}, "HidePage", "true"},
        {{"<!-- downloadpage=\"true\"-->"}, "DownloadPage", "true"},
        {{"<!DOCTYPE html>", "<!-- HidePage=\"True\"-->", "<html>"}, "HidePage", "true"},
        {{"<html>", "<!-- HidePage=\"True\"-->"}, "HidePage", std::nullopt},
        {{"<HTML>", "<!-- HidePage=\"True\"-->"}, "HidePage", std::nullopt},
        {{"<html lang=\"ru\">", "<!-- HidePage=\"True\"-->"}, "HidePage", "true"},
        {{"<!-- DownloadURLx=\"A\" -->"}, "DownloadURL", "=\"a"},
        {{"<!-- DownloadURL=\" http://X/ \" -->"}, "DownloadURL", "http://x/ "},
        {{"<!-- DownloadURL=\"a\" -->", "<!-- DownloadURL=\"b\" -->"}, "DownloadURL", "a"},
        {{"<!-- UserKeywords=", "<p>"}, "UserKeywords", ""},
        {{"plain text"}, "HidePage", std::nullopt},
        {{}, "HidePage", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readPageHeaderIgnoringCase(c.lines, c.key), c.value) << joined(c.lines);
    // Only ASCII letters change; the Cyrillic capital stays as it is.
    EXPECT_EQ(asciiLower(QStringLiteral("AbЖ")), QStringLiteral("abЖ"));
}

// The three readers of one key on the same pages, each with its own rule.
TEST(PageHeader, readersOfOneKeyFollowTheirOwnRules) {
    struct Case {
        QStringList lines;
        QString key;
        PageHeaderValue last;
        PageHeaderValue first;
        std::optional<QString> ignoringCase;
    };
    const QString mark = kDownloadPageLine;
    // The exact-case readers miss a lower-case key and find nothing after a doctype line. The
    // last-value reader trims both ends, while the others keep the trailing blank. A mark after
    // the key sets the flag for the last-value reader, which reads the whole header, but not for
    // the first-value reader, which stops at its match. A mark after "<html>" sets neither.
    const Case cases[] = {
        {{"<html>", "<body>"}, "DownloadURL", {"", false}, {"", false}, std::nullopt},
        {{mark, "<!-- DownloadURL=\"http://A/\" -->"}, "DownloadURL", {"http://A/", true}, {"http://A/", true}, "http://a/"},
        {{"<!-- downloadpage=\"true\"-->"}, "DownloadPage", {"", false}, {"", false}, "true"},
        {{"<!-- DownloadURLx=\"a\" -->"}, "DownloadURL", {"=\"a", false}, {"=\"a", false}, "=\"a"},
        {{"<!-- DownloadURL=\"a\" -->", "<!-- DownloadURL=\"b\" -->"}, "DownloadURL", {"b", false}, {"a", false}, "a"},
        {{"<!-- DownloadURL=\" a \" -->"}, "DownloadURL", {"a", false}, {"a ", false}, "a "},
        {{"<!DOCTYPE html>", "<!-- HidePage=\"True\"-->"}, "HidePage", {"", false}, {"", false}, "true"},
        {{"<!-- a=\"1\"-->", "<html>", mark}, "a", {"1", false}, {"1", false}, "1"},
        {{"<!-- DownloadURL=\"x\" -->", mark}, "DownloadURL", {"x", true}, {"x", false}, "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readPageHeader(c.lines, c.key), c.last) << joined(c.lines);
        EXPECT_EQ(readPageHeaderFirst(c.lines, c.key), c.first) << joined(c.lines);
        EXPECT_EQ(readPageHeaderIgnoringCase(c.lines, c.key), c.ignoringCase) << joined(c.lines);
    }
}

TEST(PageHeader, categoryReaderListsTheLeadingCommentsAndTakesTheLastSourceUrl) {
    struct Case {
        QStringList lines;
        QStringList header;
        QString url;
    };
    // headerBlock keeps the leading run of lines opening with "<!--", blank or not, and stops at
    // the first other line. pageSourceUrl matches its key in any case and the last line wins,
    // hence the second address in the third row.
    const Case cases[] = {
        {{"<html>", "<!-- a -->"}, {}, ""},
        {{"<!--x", "<!-- UserKeywords=\" \" -->", "<body>", "<!-- later -->"},
         {"<!--x", "<!-- UserKeywords=\" \" -->"},
         ""},
        {{"<!-- urlfordownload=\" http://a/ \" -->", "<!-- UrlForDownload=\" http://b/ \" -->"},
         {"<!-- urlfordownload=\" http://a/ \" -->", "<!-- UrlForDownload=\" http://b/ \" -->"},
         "http://b/"},
        // Written without the blanks, the address loses its first and last characters.
        {{"<!-- urlfordownload=\"http://a/\" -->"}, {"<!-- urlfordownload=\"http://a/\" -->"}, "ttp://a"},
        {{"<!-- urlfordownload=\"\" -->"}, {"<!-- urlfordownload=\"\" -->"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(headerBlock(c.lines), c.header) << joined(c.lines);
        EXPECT_EQ(pageSourceUrl(headerBlock(c.lines)), c.url) << joined(c.lines);
    }
}

TEST(PageHeader, categorySaveKeepsTheBodyAndItsLaterComments) {
    struct Case {
        QStringList header;
        QStringList old;
        QStringList saved;
    };
    // withHeader swaps the old leading comment run for the new header and keeps the rest, body
    // comments included; an empty header only drops the old run.
    const Case cases[] = {
        {{"<!-- A -->"}, {"<!-- old -->", "<html>", "<!-- body -->", "</html>"}, {"<!-- A -->", "<html>", "<!-- body -->", "</html>"}},
        {{}, {"<!-- old -->", "<p>"}, {"<p>"}},
        // A first line without the blank is replaced, not doubled.
        {{"<!--x"}, {"<!--x", "<p>"}, {"<!--x", "<p>"}},
        {{"<!-- A -->"}, {}, {"<!-- A -->"}},
        {{"<!-- A -->"}, {"<!-- only -->"}, {"<!-- A -->"}},
    };
    for (const Case& c : cases) EXPECT_EQ(withHeader(c.header, c.old), c.saved) << joined(c.old);
}

TEST(PageHeader, treePathLineIsReplacedLeftOrPutFirst) {
    const QString line = treePathLine("Menue/Web/");
    EXPECT_EQ(line, QStringLiteral("<!-- TreeKategory=\"Menue/Web/\"-->"));
    EXPECT_EQ(treePath({"Menue", "Web"}), QStringLiteral("Menue/Web/"));
    EXPECT_EQ(treePath({}), QString());
    struct Case {
        QStringList lines;
        std::optional<QStringList> updated;
    };
    // nullopt means the same line is already in the header, so nothing needs writing. A tree-path
    // line after the body has begun is not in the header, so the new line goes first and the old
    // one stays.
    const Case cases[] = {
        {{"<!-- A -->", "<!-- TreeKategory=\"Old/\"-->", "<p>"}, QStringList{"<!-- A -->", line, "<p>"}},
        {{"<!-- A -->", line, "<p>"}, std::nullopt},
        {{"<p>", "<!-- TreeKategory=\"Old/\"-->"}, QStringList{line, "<p>", "<!-- TreeKategory=\"Old/\"-->"}},
        {{}, QStringList{line}},
    };
    for (const Case& c : cases) EXPECT_EQ(withTreePathLine(c.lines, "Menue/Web/"), c.updated) << joined(c.lines);
}

TEST(PageHeader, linkRewritingTakesTheFirstDownloadUrlOfTheHeader) {
    struct Case {
        QStringList lines;
        QString url;
    };
    // Only the header is read, the key must match in exact case and the first line wins; a value
    // without its closing quote gives an empty address.
    const Case cases[] = {
        {{"<!-- DownloadURL=\"http://a/\" -->", "<!-- DownloadURL=\"http://b/\" -->"}, "http://a/"},
        {{"<p>", "<!-- DownloadURL=\"http://a/\" -->"}, ""},
        {{"<!-- DownloadURL=\"ab"}, ""},
        {{"<!-- downloadurl=\"http://a/\" -->"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(linkRewriteUrl(c.lines), c.url) << joined(c.lines);
}

TEST(PageHeader, insertAndDelleteChangeThePageOnlyWhenNeeded) {
    const QString line = kHidePageLine;
    struct Case {
        QStringList lines;
        QString word;
        std::optional<QStringList> result;
    };
    // insert skips a header that already holds the line in any case. dellete removes every copy,
    // body included, but matches exact case, so a lower-case copy leaves it nothing to do. nullopt
    // marks a page left as it was.
    const Case cases[] = {
        {{"<p>"}, "insert", QStringList{line, "<p>"}},
        {{"<!-- hidepage=\"true\"-->", "<p>"}, "insert", std::nullopt},
        // Present only in the body: not a header line, so it is inserted.
        {{"<p>", line}, "insert", QStringList{line, "<p>", line}},
        {{line, "<p>", line}, "dellete", QStringList{"<p>"}},
        {{"<!-- hidepage=\"true\"-->"}, "dellete", std::nullopt},
        {{"<p>"}, "other", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(withHeaderLine(c.lines, line, c.word), c.result) << joined(c.lines);
}

TEST(PageHeader, trimBlanksDropsControlCharactersButKeepsNoBreakSpaces) {
    // Control characters such as 0x01 go like blanks, but a no-break space counts as text.
    EXPECT_EQ(trimBlanks(QStringLiteral("\t a\x01 ")), QStringLiteral("a"));
    EXPECT_EQ(trimBlanks(QString(QChar(0xA0)) + "a"), QString(QChar(0xA0)) + "a");
}
