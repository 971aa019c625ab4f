/*
 * Checks link harvesting: filtering a link list against a stop list, prefix masks, naming of
 * download pages, and writing one small page per new link. The writing tests seed a folder and
 * draw page numbers from a counter the test controls. They then compare which files were written,
 * which stayed, and what each holds. A second run over the same links must change nothing.
 */
#include "pages/LinkHarvest.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <vector>

using namespace webpages;

TEST(LinkHarvest, filtersDropMailLocalPrefixesStopEntriesAndDuplicates) {
    struct Case {
        const char* what;
        QStringList links;
        QStringList stop;
        QStringList listed;
    };
    const Case cases[] = {
        {"mail, local, twice",
         {"http://a.org/x", "MAILTO:me@a.org", "file:///home/u/p.html", "http://a.org/x"},
         {},
         {"/home/u/p.html", "http://a.org/x"}},
        {"stop prefix, case-sensitive",
         {"http://ads.org/1", "http://ads.org/2", "http://ADS.org/3", "http://b.org/"},
         {"http://ads.org"},
         {"http://ADS.org/3", "http://b.org/"}},
        {"blank stop lines match nothing", {"http://b.org/", "http://a.org/"}, {"", "  "}, {"http://a.org/", "http://b.org/"}},
        {"stripped local equals a listed path", {"/p", "file:///p", "file://"}, {}, {"/p"}},
        {"a local mail link", {"file://mailto:x", "file://x"}, {}, {"x"}},
        {"case-only differences stay, sorted", {"http://b/", "http://B/", "http://a/"}, {}, {"http://a/", "http://B/", "http://b/"}},
        {"a stop entry longer than the link", {"http://a/"}, {"http://a/long"}, {"http://a/"}},
        {"a Cyrillic stop entry meets the encoded links the browser gives",
         {"http://xn--80aswg.xn--p1ai/%D0%BF%D1%83%D1%82%D1%8C/1.html", "http://xn--80aswg.xn--p1ai/other",
          "http://xn--80aswg.xn--p1ai:81/x",
          "http://h.org/%D0%BF%D0%B0%D0%BF%D0%BA%D0%B0/f.html", "http://h.org/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0/g.html"},
         {QStringLiteral("http://сайт.рф/путь/"), QStringLiteral("http://h.org/папка/"), QStringLiteral("http://сайт.рф:81/")},
         {"http://h.org/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0/g.html", "http://xn--80aswg.xn--p1ai/other"}},
    };
    for (const Case& c : cases) EXPECT_EQ(harvestLinks(c.links, c.stop), c.listed) << c.what;
}

TEST(LinkHarvest, maskKeepsLinksWithItsPrefix) {
    const QStringList links = {"http://a/1", "http://b/1", "http://a/2"};
    // An empty prefix keeps every link, and matching is case-sensitive.
    EXPECT_EQ(linksWithPrefix(links, "http://a"), (QStringList{"http://a/1", "http://a/2"}));
    EXPECT_EQ(linksWithPrefix(links, ""), links);
    EXPECT_EQ(linksWithPrefix(links, "HTTP"), QStringList{});
}

TEST(LinkHarvest, pageNamesTakeFifteenCharactersAfterTheSchemeMadeSafe) {
    EXPECT_EQ(harvestPageName("http://www.example.org/some/long/path", 42), QStringLiteral("www_example_org_42"));
    EXPECT_EQ(harvestPageName("http://a.b/?x=\"<|>*%\\c", 7), QStringLiteral("a_b__x=_______c_7"));
    EXPECT_EQ(harvestPageName("http://тест.рф/\t", 1), QStringLiteral("тест_рф___1"));
    EXPECT_EQ(harvestPageName("/p", 3), QStringLiteral("_3"));
}

TEST(LinkHarvest, pagesAreWrittenOnceForLinksNoPageCarries) {
    TestFolder folder;
    // known.htm already carries its link, so no page is written for it. upper.HTM has the URL
    // comment, but with its upper-case extension and no DownloadPage line it does not count.
    folder.write("known.htm", "<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://a/known\" -->\r\n");
    folder.write("upper.HTM", "<!-- DownloadURL=\"http://a/upper\" -->\r\n");
    // Drawing gives 2, 3, 4, 5. Because a_new_3.htm exists, 3 is skipped and the new link gets 4;
    // its duplicate is written only once.
    folder.write("a_new_3.htm", "taken");
    quint32 next = 2;
    const auto draw = [&next] { return next++; };
    const QStringList links = {"http://a/known", "http://a/upper", "http://a/new", "http://a/new", "http://a/<bad>"};
    const HarvestRun run = writeHarvestPages(folder.path(), links, draw);
    EXPECT_EQ(run.written, (QStringList{folder.file("a_upper_2.htm"), folder.file("a_new_4.htm"), folder.file("a__bad__5.htm")}));
    EXPECT_EQ(folder.read("a_upper_2.htm"), QByteArray("<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://a/upper\" -->\r\n"));
    EXPECT_EQ(folder.read("a_new_3.htm"), QByteArray("taken"));
    // The URL goes into the comment unescaped.
    EXPECT_EQ(folder.read("a__bad__5.htm"), QByteArray("<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://a/<bad>\" -->\r\n"));
    EXPECT_TRUE(run.failed.isEmpty());

    // Every link is now carried by a written page, so the second run writes nothing and no file
    // changes.
    const auto before = folder.snapshot();
    EXPECT_TRUE(writeHarvestPages(folder.path(), links, draw).written.isEmpty());
    EXPECT_EQ(folder.snapshot(), before);
}

TEST(LinkHarvest, aNameTakenInAnyLetterCaseOrEarlierInTheRunIsDrawnAgain) {
    TestFolder folder;
    // Names taken in another letter case block the lower-case name. тест_рф draws 1 (taken) and
    // then 2. The first www link draws 2 (taken) and then 3. The second draws 3 (used earlier in
    // this run) and then 4, so all six numbers are drawn.
    folder.write("ТЕСТ_РФ_1.HTM", "taken");
    folder.write("WWW_EXAMPLE_ORG_2.Htm", "taken");
    std::vector<quint32> numbers = {1, 2, 2, 3, 3, 4};
    std::size_t next = 0;
    const auto draw = [&] { return numbers.at(next++); };
    const HarvestRun run =
        writeHarvestPages(folder.path(), {"http://тест.рф", "http://www.example.org/a", "http://www.example.org/b"}, draw);
    EXPECT_EQ(run.written, (QStringList{folder.file("тест_рф_2.htm"), folder.file("www_example_org_3.htm"),
                                        folder.file("www_example_org_4.htm")}));
    EXPECT_EQ(next, numbers.size());
    EXPECT_EQ(folder.read("www_example_org_3.htm"),
              QByteArray("<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://www.example.org/a\" -->\r\n"));
    EXPECT_EQ(folder.read("ТЕСТ_РФ_1.HTM"), QByteArray("taken"));
}

TEST(LinkHarvest, aPageThatCannotBeWrittenIsNamedAndTheRunGoesOn) {
    TestFolder folder;
    folder.write("x", "");
    const QString dir = folder.file("x/");
    const HarvestRun run = writeHarvestPages(dir, {"http://a/"}, [] { return 1u; });
    EXPECT_EQ(run.failed, QStringList{dir + "a__1.htm"});
    EXPECT_TRUE(run.written.isEmpty());
}
