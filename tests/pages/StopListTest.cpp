/*
 * Checks which address a page records in the stop list, how that address is inserted into or
 * delleted from the list's lines, and how StopList loads, keeps and saves one project's list file.
 */
#include "pages/StopList.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace webpages;

TEST(StopList, recordAddressIsTheSourceLineOrTheNodeText) {
    struct Case {
        QStringList page;
        QString address;
    };
    // The first UrlForDownload line anywhere in the page wins, its key in any case. The value is
    // taken raw, so blanks stay and, without the blank before "-->", the tail comes along. A page
    // without such a line records the node text.
    const Case cases[] = {
        {{}, "Node"},
        {{"<p>", "<!-- UrlForDownload=\"http://a/\" -->"}, "http://a/"},
        {{"<!-- urlfordownload=\" http://a/ \" -->"}, " http://a/ "},
        {{"<!-- urlfordownload=\"http://a/\"-->"}, "http://a/\"-->"},
        {{"<!-- urlfordownload=\"a\" -->", "<!-- urlfordownload=\"b\" -->"}, "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(stopRecordAddress("Node", c.page), c.address) << c.page.join('|').toStdString();
}

TEST(StopList, recordInsertsOnceAndDelletesEveryCopy) {
    struct Case {
        QStringList lines;
        QString address;
        QString word;
        std::optional<QStringList> result;
    };
    // insert puts the address first. dellete removes exact copies only and returns the list even
    // when none went. Any other word gives nullopt.
    const Case cases[] = {
        {{"http://b/"}, "http://a/", "insert", QStringList{"http://a/", "http://b/"}},
        {{"HTTP://A/"}, "http://a/", "insert", std::nullopt},
        // A line is lower-cased before the comparison, the address is not.
        {{"http://A/"}, "http://A/", "insert", QStringList{"http://A/", "http://A/"}},
        {{"http://a/", "x", "http://a/"}, "http://a/", "dellete", QStringList{"x"}},
        {{"HTTP://A/"}, "http://a/", "dellete", QStringList{"HTTP://A/"}},
        {{"x"}, "http://a/", "other", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(withStopRecord(c.lines, c.address, c.word), c.result) << c.word.toStdString();
}

TEST(StopList, followsItsFolderAndWritesOnlyChanges) {
    TestFolder one, two;
    // The list is read from "stoplist", blank and empty lines kept, and saved back under that name
    // with CRLF line ends. Saving unchanged lines still reports success.
    one.write("stoplist", "http://a/\r\n\r\n  b \r\n");
    StopList list;
    list.open(one.path());
    EXPECT_EQ(list.lines(), (QStringList{"http://a/", "", "  b "}));
    EXPECT_TRUE(list.save());
    list.setLines({"http://a/", "", "  b "});
    EXPECT_FALSE(list.changed());

    list.setLines({"x", ""});
    ASSERT_TRUE(list.save());
    EXPECT_EQ(one.read("stoplist"), QByteArray("x\r\n\r\n"));
    EXPECT_FALSE(one.read("StopList").has_value());

    // Another project without a list starts empty; the same project keeps its lines.
    list.open(two.path());
    EXPECT_TRUE(list.lines().isEmpty());
    list.setLines({"y"});
    list.open(two.path());
    EXPECT_EQ(list.lines(), QStringList{"y"});
    // With no file read for this folder, saving creates one named "StopList".
    ASSERT_TRUE(list.save());
    EXPECT_EQ(two.read("StopList"), QByteArray("y\r\n"));
}
