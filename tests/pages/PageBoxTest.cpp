/*
 * Checks which local files belong to a saved page and which loads a shown page may make. SavedSite
 * builds a real folder tree, including symbolic links, so inPageBox is asked about files on disk.
 * mayLoad is asked about each combination of showing page, target, kind of fetch and whether the
 * page itself started the load.
 */
#include "pages/PageBox.h"

#include "support/TestFolders.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace webpages;

namespace {

// A saved page with its "_files" folder, a file in a subfolder of its own, one outside its
// folder, and links that lead out of the box.
struct SavedSite {
    TestFolder root;
    SavedSite() {
        for (const char* name : {"site/Saved.htm", "site/other.htm", "site/Saved_files/pic.png", "site/Saved_files/deep/font.woff",
                                 "site/images/x.png", "site/Other_files/y.png", "outside.txt", "elsewhere/z.png"})
            root.write(name, "x");
        // Three symbolic links lead out of the box: a file link next to the page, a folder link
        // inside Saved_files, and a whole _files folder that is itself a link.
        QFile::link(root.file("outside.txt"), root.file("site/link.txt"));
        QFile::link(root.file("elsewhere"), root.file("site/Saved_files/out"));
        QFile::link(root.file("elsewhere"), root.file("site/Linked_files"));
        root.write("site/Linked.htm", "x");
    }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(root.file(name)); }
};

}  // namespace

TEST(PageBox, aSavedPageTakesItsOwnFilesAndNoOthers) {
    SavedSite site;
    struct Case {
        const char* page;
        const char* file;
        bool inside;
    };
    // The box holds files directly in the page's folder and anything below its own name_files
    // folder. It excludes that folder itself, other folders, paths climbing out with .., missing
    // files and anything reached through a link. A file inside a _files folder gets no box over
    // its siblings.
    const Case cases[] = {
        {"site/Saved.htm", "site/Saved.htm", true},
        {"site/Saved.htm", "site/other.htm", true},
        {"site/Saved.htm", "site/Saved_files/pic.png", true},
        {"site/Saved.htm", "site/Saved_files/deep/font.woff", true},
        {"site/Saved.htm", "site/Saved_files", false},
        {"site/Saved.htm", "site/images/x.png", false},
        {"site/Saved.htm", "site/Other_files/y.png", false},
        {"site/Saved.htm", "outside.txt", false},
        {"site/Saved.htm", "site/../outside.txt", false},
        {"site/Saved.htm", "site/missing.png", false},
        {"site/Saved.htm", "site/link.txt", false},
        {"site/Saved.htm", "site/Saved_files/out/z.png", false},
        {"site/Linked.htm", "site/Linked_files/z.png", false},
        {"site/Saved_files/deep/font.woff", "site/Saved_files/pic.png", false},
    };
    for (const Case& c : cases) EXPECT_EQ(inPageBox(site.root.file(c.page), site.root.file(c.file)), c.inside) << c.page << " " << c.file;
}

TEST(PageBox, aSavedPageLoadsWhatABrowserShowsAndReachesNothingElse) {
    SavedSite site;
    const QUrl saved = site.url("site/Saved.htm");
    const QUrl web("http://example.org/a/page.html");
    const QUrl kept("ledgrove-kept:1234");
    struct Case {
        const char* what;
        QUrl shownBy;
        QUrl target;
        Fetched kind;
        bool byThePage;
        bool allowed;
    };
    // A local saved page may load its own pictures, styles, fonts, frames and media, but never an
    // Other fetch. From the web it may load only pictures, styles and fonts, over http or https. A
    // page load the page starts itself stays inside its box, while a user's click may go anywhere.
    // Web pages and pages under the kept scheme may load from the web but not local files, and the
    // first page, with an empty shownBy, may be loaded.
    const Case cases[] = {
        {"picture of its own", saved, site.url("site/Saved_files/pic.png"), Fetched::Picture, false, true},
        {"style of its own", saved, site.url("site/Saved_files/pic.png"), Fetched::Style, false, true},
        {"font of its own", saved, site.url("site/Saved_files/deep/font.woff"), Fetched::Font, false, true},
        {"frame of its own", saved, site.url("site/other.htm"), Fetched::Frame, false, true},
        {"media of its own", saved, site.url("site/Saved_files/pic.png"), Fetched::Media, false, true},
        {"frame of another folder", saved, site.url("outside.txt"), Fetched::Frame, false, false},
        {"picture of another folder", saved, site.url("elsewhere/z.png"), Fetched::Picture, false, false},
        {"script file of its own", saved, site.url("site/Saved_files/pic.png"), Fetched::Other, false, false},
        {"web picture", saved, QUrl("http://example.org/p.png"), Fetched::Picture, false, true},
        {"web style", saved, QUrl("https://example.org/s.css"), Fetched::Style, false, true},
        {"web font", saved, QUrl("https://example.org/f.woff"), Fetched::Font, false, true},
        {"web frame", saved, web, Fetched::Frame, false, false},
        {"web media", saved, QUrl("http://example.org/v.mp4"), Fetched::Media, false, false},
        {"web request of a script", saved, web, Fetched::Other, false, false},
        {"picture of another scheme", saved, QUrl("ftp://example.org/p.png"), Fetched::Picture, false, false},
        {"refresh to its own folder", saved, site.url("site/other.htm"), Fetched::Page, true, true},
        {"refresh to another folder", saved, site.url("outside.txt"), Fetched::Page, true, false},
        {"refresh to the web", saved, web, Fetched::Page, true, false},
        {"click to another folder", saved, site.url("outside.txt"), Fetched::Page, false, true},
        {"click to the web", saved, web, Fetched::Page, false, true},
        {"web page's picture", web, QUrl("http://other.example/p.png"), Fetched::Picture, false, true},
        {"web page's script request", web, QUrl("http://other.example/x"), Fetched::Other, false, true},
        {"web page's redirect", web, QUrl("http://other.example/x"), Fetched::Page, true, true},
        {"web page's local picture", web, site.url("site/Saved_files/pic.png"), Fetched::Picture, false, false},
        {"kept page's picture", kept, QUrl("http://example.org/p.png"), Fetched::Picture, false, true},
        {"kept page's local frame", kept, site.url("site/other.htm"), Fetched::Frame, false, false},
        {"program's first page", QUrl(), saved, Fetched::Page, false, true},
    };
    for (const Case& c : cases) EXPECT_EQ(mayLoad({c.shownBy, c.target, c.kind, c.byThePage}), c.allowed) << c.what;
}
