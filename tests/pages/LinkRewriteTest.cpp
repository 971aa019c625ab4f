/*
 * Checks resolving relative references against a base address, percent-encoding the result, and
 * rewriting href attributes in page lines. The first test compares against Python's urljoin run
 * through a shell, so it needs python3 and is skipped without it. The other tests compare fixed
 * strings.
 */
#include "pages/LinkRewrite.h"
#include "support/TestFolders.h"
#include "textfiles/Cp1251.h"

#include <gtest/gtest.h>

using namespace textfiles;
using namespace webpages;

namespace {

// The base has both a query and a fragment, so the cases show which of them a reference keeps.
const QString kBase = QStringLiteral("http://h.example/a/b/c.html?z#f");

// What Python's urljoin makes of each reference on the same base, percent-encoded with the
// characters an address may hold kept.
QStringList pythonJoined(const QString& base, const QStringList& references) {
    // The base and the references are written one per line, so no reference may hold a newline.
    // The script's output splits back into one entry per line.
    TestFolder folder;
    folder.write("refs", (QStringList{base} + references).join('\n').toUtf8());
    folder.write("join.py",
                 "import sys, urllib.parse as u\n"
                 "base, *refs = open(sys.argv[1], encoding='utf-8').read().split('\\n')\n"
                 "safe = \"-._~:/?#[]@!$&'()*+,;=%\"\n"
                 "sys.stdout.write('\\n'.join(u.quote(u.urljoin(base, r), safe=safe) for r in refs))\n");
    return QString::fromUtf8(runShell("python3 " + folder.file("join.py") + ' ' + folder.file("refs"))).split('\n');
}

}  // namespace

TEST(LinkRewrite, resolvesAsPythonsUrljoinAndEncodes) {
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    const QStringList references = {"x", "/x", "../x", "../../../x", "//host/x", "?q", "./", ".", "..", "x/./y/../z",
                                    "a b", "путь/файл.html", "?q=слово", "g;x?y#s", "#a"};
    const QStringList joined = pythonJoined(kBase, references + QStringList{"HTTP://X", "mailto:a"});
    // Guards the indexing into joined below, including the two extra entries.
    ASSERT_EQ(joined.size(), references.size() + 2);
    for (qsizetype i = 0; i < references.size(); ++i)
        EXPECT_EQ(percentEncodedUrl(resolveReference(kBase, references[i]), "utf-8").toStdString(), joined[i].toStdString())
            << references[i].toStdString();
    // A reference with a scheme stays as written; urljoin agrees but for the scheme's case.
    EXPECT_EQ(resolveReference(kBase, "HTTP://X"), QStringLiteral("HTTP://X"));
    // urljoin lower-cases the scheme, which is why this case is compared apart from the loop.
    EXPECT_EQ(joined[references.size()], QStringLiteral("http://X"));
    EXPECT_EQ(resolveReference(kBase, "mailto:a"), joined.last());
    // A base with no path gets a slash before the reference.
    EXPECT_EQ(resolveReference("http://h.example", "x"), QStringLiteral("http://h.example/x"));
    // An empty reference is the base less its fragment (urljoin keeps the fragment).
    EXPECT_EQ(resolveReference(kBase, ""), QStringLiteral("http://h.example/a/b/c.html?z"));
}

TEST(LinkRewrite, rewritesEveryRelativeHrefOfEveryLineAndKeepsTheRest) {
    struct Case {
        QString line;
        QString expected;
    };
    const QString base = QStringLiteral("http://h.example/a/b.html");
    // A value may be double-quoted, single-quoted, unquoted or have spaces around =, and href may
    // follow a tab or start the line. Attributes whose name merely ends in href are left alone,
    // and an unclosed quote leaves the line unchanged. Mail, absolute and fragment-only values
    // stay, and several links on one line are all rewritten.
    const Case cases[] = {
        {"<A HREF=\"x\">X</A>", "<A HREF=\"http://h.example/a/x\">X</A>"},
        {"<a href='/x'>", "<a href='http://h.example/x'>"},
        {"<a href=../x>", "<a href=http://h.example/x>"},
        {"<a href = \"//host/x\" >", "<a href = \"http://host/x\" >"},
        {"<a href=\"?q\">", "<a href=\"http://h.example/a/b.html?q\">"},
        {"<a href=\"mailto:a\"><a href=\"HTTP://X\"><a href=\"#a\">", "<a href=\"mailto:a\"><a href=\"HTTP://X\"><a href=\"#a\">"},
        {"<a href=\"x\">1</a> <a href=\"y\">2</a>", "<a href=\"http://h.example/a/x\">1</a> <a href=\"http://h.example/a/y\">2</a>"},
        {"<link rel=x\thref=s.css>", "<link rel=x\thref=http://h.example/a/s.css>"},
        {"<a href=\"a b\">", "<a href=\"http://h.example/a/a%20b\">"},
        {"<a data-href=\"x\" xhref=x>", "<a data-href=\"x\" xhref=x>"},
        {"<a href=\"x", "<a href=\"x"},
        {"href=x", "href=http://h.example/a/x"},
        {"no links here", "no links here"},
    };
    for (const Case& c : cases) EXPECT_EQ(rewriteLinks({c.line}, base, "utf-8"), QStringList{c.expected}) << c.line.toStdString();
}

// The line holds the page's bytes; a Cyrillic path is sent as UTF-8 whatever the page's
// charset, a query in the page's own.
TEST(LinkRewrite, nonAsciiLinksAreEncodedRightInTheirPagesCharset) {
    // The page's UTF-8 bytes sit one per character, so rewriteLinks must read them in the page's
    // charset before encoding.
    const QString utf8Line = "<a href=\"" + decodeCp1251(QStringLiteral("путь").toUtf8()) + "\">";
    EXPECT_EQ(rewriteLinks({utf8Line}, "http://h/", "utf-8"), QStringList{"<a href=\"http://h/%D0%BF%D1%83%D1%82%D1%8C\">"});
    // The path is still sent as UTF-8, but the query letter takes its single windows-1251 byte.
    EXPECT_EQ(rewriteLinks({"<a href=\"путь?q=я\">"}, "http://h/", "windows-1251"),
              QStringList{"<a href=\"http://h/%D0%BF%D1%83%D1%82%D1%8C?q=%FF\">"});
    // A BASE tag in any letter case is resolved against the page address, and a page without one
    // gives an empty string.
    EXPECT_EQ(baseHref({"<head>", "<BASE HREF=\"/root/\">"}, "http://h/a/b"), QStringLiteral("http://h/root/"));
    EXPECT_EQ(baseHref({"<p>"}, "http://h/a/b"), QString());
}
