/*
 * Tests how marked pages become download jobs. queueVerdict reads a page's header lines and
 * decides between queueing an address, reporting an error or doing nothing. downloadAddress turns
 * a header value into the address a slot fetches. prepareDownloadQueue applies the verdict to
 * every page in a folder and collects the jobs and the errors, and readHeaderLines supplies the
 * header lines from a file. kategoryNodeName gives the name a page shows under in the category
 * tree.
 */
#include "pages/DownloadQueue.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace webpages;

namespace {

// The mark must match exactly; a lower-case copy does not count.
const QByteArray kMark = "<!-- DownloadPage=\"True\"-->\r\n";

}  // namespace

TEST(DownloadQueue, verdictFollowsTheMarkAndTheLastAddress) {
    struct Case {
        QStringList lines;
        QueueVerdict verdict;
    };
    const Case cases[] = {
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"http://a/\" -->"}, {QueueVerdict::Queue, "http://a/"}},
        {{"<!-- DownloadURL=\"http://a/\" -->"}, {}},
        {{"<!-- downloadpage=\"true\"-->", "<!-- DownloadURL=\"http://a/\" -->"}, {}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"http://a/\" -->", "<!-- DownloadURL=\"http://b/\" -->"},
         {QueueVerdict::Queue, "http://b/"}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"file:///p\" -->"}, {QueueVerdict::Error, kLocalPageError}},
        // Only web addresses are fetched: anything else counts as local.
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"/home/u/p.html\" -->"}, {QueueVerdict::Error, kLocalPageError}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"#top\" -->"}, {QueueVerdict::Error, kLocalPageError}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"ftp://a/p\" -->"}, {QueueVerdict::Error, kLocalPageError}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"mailto:a@b\" -->"}, {QueueVerdict::Error, kLocalPageError}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"http://\" -->"}, {QueueVerdict::Error, kLocalPageError}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"HTTPS://A/p\" -->"}, {QueueVerdict::Queue, "HTTPS://A/p"}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"www.example.org/p\" -->"}, {QueueVerdict::Queue, "www.example.org/p"}},
        {{"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"\" -->"}, {QueueVerdict::Error, kNoAddressError}},
        {{"<!-- DownloadPage=\"True\"-->"}, {QueueVerdict::Error, kNoAddressError}},
        {{"<p>", "<!-- DownloadPage=\"True\"-->"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(queueVerdict(c.lines), c.verdict) << c.lines.join('|').toStdString();
}

TEST(DownloadQueue, aSlotFetchesWebAddressesOnly) {
    struct Case {
        QString value;
        QString address;
    };
    const Case cases[] = {
        {"http://a/p?q=1", "http://a/p?q=1"}, {" HTTPS://A/p ", "https://a/p"}, {"www.example.org/p", "http://www.example.org/p"},
        {"/home/u/p.html", ""},               {"#top", ""},                     {"file:///p", ""},
        {"ftp://a/", ""},                     {"javascript:alert(1)", ""},      {"http://", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(downloadAddress(c.value).toString(), c.address) << c.value.toStdString();
}

TEST(DownloadQueue, preparedQueueTakesMarkedPagesInListingOrder) {
    TestFolder folder;
    folder.write("b.html", kMark + "<!-- DownloadURL=\"http://b/\" -->\r\n<p>body\r\n");
    folder.write("A.htm", kMark + "<!-- DownloadURL=\" http://a/ \" -->\r\n");
    folder.write("c.shtml", kMark + "<!-- DownloadURL=\"http://c/\" -->\r");
    folder.write("d.HTM", kMark + "<!-- DownloadURL=\"http://d/\" -->\r\n");
    folder.write("e.htm", kMark + "<!-- DownloadURL=\"file:///e\" -->\r\n");
    folder.write("f.htm", "<!-- DownloadURL=\"http://f/\" -->\r\n");
    folder.write("g.htm", kMark);
    folder.write("loading.htm", kMark + "<!-- DownloadURL=\"http://l/\" -->\r\n");
    // loading.htm is named in the second argument and is left out although it is valid.
    const PreparedQueue queue = prepareDownloadQueue(folder.path(), {folder.file("loading.htm")});
    // Items follow the listing order, A before b. d.HTM appears in neither list, and f.htm has no
    // mark, so it is not listed.
    EXPECT_EQ(queue.items, (QList<QueueItem>{{folder.file("A.htm"), "http://a/"},
                                             {folder.file("b.html"), "http://b/"},
                                             {folder.file("c.shtml"), "http://c/"}}));
    EXPECT_EQ(queue.errors, (QList<std::pair<QString, QString>>{{folder.file("e.htm"), kLocalPageError},
                                                                {folder.file("g.htm"), kNoAddressError}}));
    EXPECT_EQ(errorLine(kLocalPageError), QStringLiteral("<h1>Error. This file is lokal</h1>"));
}

TEST(DownloadQueue, headerLinesAreReadWithoutTheBody) {
    TestFolder folder;
    QByteArray header;
    for (int i = 0; i < 3000; ++i) header += "<!-- line " + QByteArray::number(i) + " -->\r\n";
    // The body and the comment after it must never reach the result, however long the body is.
    folder.write("p.htm", header + "<p>" + QByteArray(100000, 'x') + "\r\n<!-- after -->\r\n");
    const QStringList lines = readHeaderLines(folder.file("p.htm"));
    ASSERT_EQ(lines.size(), 3000);
    EXPECT_EQ(lines.last(), QStringLiteral("<!-- line 2999 -->"));
    EXPECT_EQ(readHeaderLines(folder.file("missing.htm")), QStringList());
}

TEST(DownloadQueue, kategoryNodeNameDropsFolderAndExtension) {
    // The folder prefix and the last extension are removed; earlier dots stay, so "a.b.htm" gives
    // "a.b".
    EXPECT_EQ(kategoryNodeName("/p/", "/p/Сайт.htm"), QStringLiteral("Сайт"));
    EXPECT_EQ(kategoryNodeName("/p/", "/p/a.html"), QStringLiteral("a"));
    EXPECT_EQ(kategoryNodeName("/p/", "/p/a.shtml"), QStringLiteral("a"));
    EXPECT_EQ(kategoryNodeName("/p/", "/p/a.shtm"), QStringLiteral("a"));
    EXPECT_EQ(kategoryNodeName("/p/", "/p/a.b.htm"), QStringLiteral("a.b"));
}
