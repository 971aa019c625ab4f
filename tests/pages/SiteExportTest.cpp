/*
 * Checks site export. exportSite fills a site folder from a project's tree of nodes, with a page
 * per node copied or made from its .rtf note, an index.html line per node and a _one_file.html of
 * the notes in tree order. writeWrdScripts writes per-section script files. The Export fixture
 * keeps the project as P/ and the site as site/ within one test folder.
 */
#include "pages/SiteExport.h"

#include "support/TestFolders.h"
#include "textfiles/Cp1251.h"
#include "textfiles/TextList.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace webpages;

namespace {

QByteArray rtfNote(const QString& text) {
    // A minimal RTF note in code page 1251: each byte is percent-encoded and each '%' becomes \'
    // to give RTF's hex escapes. ASCII letters and digits stay plain.
    return "{\\rtf1\\ansi\\ansicpg1251 " + textfiles::encodeCp1251(text).toPercentEncoding().replace('%', "\\'") + "\\par}";
}

struct Export : ::testing::Test {
    TestFolder folder;
    QString project() const { return folder.file("P/"); }
    QString site() const { return folder.file("site/"); }
    void write(const QString& name, const QByteArray& bytes) const { folder.write("P/" + name, bytes); }
    QStringList read(const QString& name) const { return textfiles::loadTextList(site() + name); }

    SiteExportResult run(const std::vector<ExportNode>& nodes, bool transliterate = true) const {
        return exportSite({project(), site(), nodes, transliterate, "k", "d"});
    }
};

// The index's entry lines: what stands between its title and its closing include.
QStringList entries(const QStringList& index) {
    // Seven head lines and two tail lines, so a 20-line index gives 11 entry lines.
    constexpr qsizetype kHead = 7;
    return index.mid(kHead, index.size() - kHead - 2);
}

}  // namespace

TEST_F(Export, pagesNeverLandOnOneAnotherAndEachIndexLineLinksItsOwn) {
    write("Мой сайт.rtf", rtfNote("Первый"));
    write("Мои сайт.rtf", rtfNote("Второй"));
    write("index.rtf", rtfNote("Указатель"));
    write("moi_sait.html", "<p>saved</p>\r\n");
    write("Page.HTM", "<p>page</p>");
    // Both Cyrillic names transliterate to moi_sait, which the copied page already holds, so the
    // notes take _2 and _3, and the note named index takes index_2. The first number is the depth:
    // each level adds three &nbsp; to an index line.
    const std::vector<ExportNode> nodes{{0, "Menue"}, {1, "Мой сайт"}, {1, "Мои сайт"}, {2, "index"}, {1, "moi_sait"}, {1, "page"}};
    const SiteExportResult result = run(nodes);
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.failed.isEmpty()) << result.failed.join(' ').toStdString();
    QStringList written = QDir(site()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"_one_file.html", "index.html", "index_2.html", "moi_sait.html", "moi_sait_2.html",
                                    "moi_sait_3.html", "page.htm"}));
    EXPECT_EQ(folder.read("site/moi_sait.html"), QByteArray("<p>saved</p>\r\n"));
    EXPECT_EQ(folder.read("site/page.htm"), QByteArray("<p>page</p>"));
    EXPECT_TRUE(read("moi_sait_2.html").contains("<h2 align=\"center\">Первый</h2>"));
    EXPECT_TRUE(read("moi_sait_3.html").contains("<h2 align=\"center\">Второй</h2>"));
    EXPECT_TRUE(read("index_2.html").contains("<title>index</title>"));
    EXPECT_EQ(entries(read("index.html")),
              (QStringList{"</p><p>", "&nbsp;&nbsp;&nbsp;<a href=\"moi_sait_2.html\">Мой сайт</a><br>", "</p><p>",
                           "&nbsp;&nbsp;&nbsp;<a href=\"moi_sait_3.html\">Мои сайт</a><br>",
                           "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"index_2.html\">index</a><br>", "</p><p>",
                           "&nbsp;&nbsp;&nbsp;moi_sait<br>", "</p><p>", "&nbsp;&nbsp;&nbsp;<a href=\"page.htm\">page</a><br>"}));
    // Past four head lines, each note's heading follows an empty paragraph, in tree order.
    EXPECT_EQ(read("_one_file.html").mid(4), (QStringList{"<p></p>", "<h2 align=\"center\">Первый</h2>", "<p></p>",
                                                          "<h2 align=\"center\">Второй</h2>", "<p></p>",
                                                          "<h2 align=\"center\">Указатель</h2>"}));
}

TEST_F(Export, indexLinksOnlyWhatWasWritten) {
    write("empty.rtf", "{\\rtf1 }");
    write("both.rtf", "");
    write("both.htm", "<p>\r\n");
    write("skipped.rtf", rtfNote("text"));
    write("skipped.htm", "<p>\r\n");
    write("only.html", "<p>\r\n");
    folder.write("P/unreadable.rtf/x", "");
    write("a#b?.rtf", rtfNote("x"));
    // unreadable.rtf is a folder, so its node yields no page yet no failure. The node with false
    // as its fourth field writes nothing, though both its files exist. Nodes with no file, or with
    // a '/' in the name, get a plain line, and the link to a#b? escapes '#' and '?'.
    const std::vector<ExportNode> nodes{{0, "Menue"},          {1, "empty"},       {1, "both"},
                                        {1, "skipped", 0, false}, {1, "only"},     {1, "unreadable"},
                                        {1, "a#b?"},           {1, "none"},        {1, "sub/dir"}};
    const SiteExportResult result = run(nodes, false);
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(QDir(site()).entryList(QDir::Files, QDir::Name),
              (QStringList{"_one_file.html", "a#b?.html", "both.htm", "both.html", "empty.html", "index.html", "only.html"}));
    EXPECT_EQ(entries(read("index.html")),
              (QStringList{"</p><p>", "&nbsp;&nbsp;&nbsp;empty<br>", "</p><p>", "&nbsp;&nbsp;&nbsp;both<br>", "</p><p>",
                           "&nbsp;&nbsp;&nbsp;skipped<br>", "</p><p>", "&nbsp;&nbsp;&nbsp;only<br>", "</p><p>",
                           "&nbsp;&nbsp;&nbsp;unreadable<br>", "</p><p>",
                           "&nbsp;&nbsp;&nbsp;<a href=\"a%23b%3F.html\">a#b?</a><br>", "</p><p>",
                           "&nbsp;&nbsp;&nbsp;none<br>", "</p><p>", "&nbsp;&nbsp;&nbsp;sub/dir<br>"}));
}

TEST_F(Export, theProjectFolderIsNeverTheExportFolder) {
    write("a.rtf", rtfNote("x"));
    write("a.htm", "<p>\r\n");
    const auto before = folder.snapshot();
    QFile::link(folder.file("P"), folder.file("link"));
    // The project folder as given, through "..", through a symbolic link and without its trailing
    // slash: each must be refused before anything is written.
    for (const QString& target : {project(), folder.file("P/html/../"), folder.file("link/"), folder.file("P")}) {
        const SiteExportResult result = exportSite({project(), target, {{0, "Menue"}, {1, "a"}}, true, "", ""});
        EXPECT_TRUE(result.refused) << target.toStdString();
        EXPECT_TRUE(result.written.isEmpty());
    }
    EXPECT_EQ(folder.snapshot(), before);
}

TEST_F(Export, pagesThatCannotBeWrittenAreNamedAndTheRestGoesOn) {
    write("a.rtf", rtfNote("x"));
    write("b.htm", "<p>\r\n");
    folder.write("site", "a file where the folder should be");
    const SiteExportResult result = run({{0, "Menue"}, {1, "a"}, {1, "b"}});
    EXPECT_FALSE(result.refused);
    // A file stands where the site folder should go, so every write fails and each target is
    // named, in the order listed.
    EXPECT_EQ(result.failed, (QStringList{site() + "b.htm", site() + "a.html", site() + "index.html", site() + "_one_file.html"}));
    EXPECT_EQ(folder.read("site"), QByteArray("a file where the folder should be"));
}

TEST_F(Export, wrdScriptsListTheNotesOfEachSection) {
    write("n1.rtf", "");
    write("n2.rtf", "");
    write("N3.RTF", "");
    // Part's script clears its target and adds one Make1CFile line per note below it with an .rtf
    // file, in the file's real letter case, as N3.RTF shows. n2 and the fileless "none" are left
    // out. _ALL.rtf joins the scripts of the top node and each section in tree order.
    const std::vector<ExportNode> nodes{{0, "Menue"}, {1, "Part"}, {2, "n1"}, {3, "n2", 1}, {2, "n3"}, {2, "none"}, {1, "Other"}};
    EXPECT_TRUE(writeWrdScripts(project(), site(), nodes).failed.isEmpty());
    const QString p = project();
    EXPECT_EQ(read("Menue.rtf"), QStringList{"clear1cFile e:/1c/Menue.rtf"});
    EXPECT_EQ(read("Part.rtf"), (QStringList{"clear1cFile e:/1c/Part.rtf", "Make1CFile " + p + "n1.rtf e:/1c/Part.rtf",
                                             "Make1CFile " + p + "N3.RTF e:/1c/Part.rtf"}));
    EXPECT_EQ(read("_ALL.rtf"), read("Menue.rtf") + read("Part.rtf") + read("Other.rtf"));
}
