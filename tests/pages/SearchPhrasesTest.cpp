/*
 * Checks how search phrases become query addresses, page names and download pages.
 * writeDownloadPages writes one page of header lines per entry, named by the entry's stem and a
 * drawn number. The number source is passed in, so the tests feed a fixed sequence through a
 * counter and check how many numbers each run used.
 */
#include "pages/SearchPhrases.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace webpages;

TEST(SearchPhrases, queryEncodingKeepsEscapesOrDropsEachByte) {
    struct Case {
        QString phrase;
        QString query;
    };
    // Spaces become '+'. Letters, digits, '@', '*' and '.' stay, and other printable punctuation
    // becomes an upper-case %XX escape. '+', '-', '_', '=', '\', '|', tab and DEL are dropped.
    // Each Cyrillic letter takes one escape except ё and Ё, which the escape counts show are
    // dropped.
    const Case cases[] = {
        {"two words", "two+words"},
        {"a+b", "ab"},
        {"(x)", "%28x%29"},
        {"ёлка", "%EB%EA%E0"},
        {"Ёж", "%E6"},
        {"Дом", "%C4%EE%EC"},
        {"a-b_c=d\\e|f", "abcdef"},
        {"@*.", "@*."},
        {"!#$%^&()<>?,/;':\"[]{}`~", "%21%23%24%25%5E%26%28%29%3C%3E%3F%2C%2F%3B%27%3A%22%5B%5D%7B%7D%60%7E"},
        {" lead  trail ", "+lead++trail+"},
        {"tab\there\x7f", "tabhere"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(encodeQuery(c.phrase), c.query) << c.phrase.toStdString();
    EXPECT_EQ(entryUrl("two words", "http://h/?q=", "&s"), QStringLiteral("http://h/?q=two+words&s"));
    // An entry opening with URL: is the address itself, without prefix or suffix.
    EXPECT_EQ(entryUrl("URL:http://a/", "p", "s"), QStringLiteral("http://a/"));
}

TEST(SearchPhrases, queryEncodingAgreesWithPythonQuotePlus) {
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    // The phrases leave out characters encodeQuery drops, such as '-' and '_', which quote_plus
    // would keep.
    const QStringList phrases = {"two words", "Дом и сад 2024", "a@b.c*d", "(x) [y] {z}", "what? 100% #1 & more!",
                                 "Привет, мир: \"цитата\"", "`a' ; /b/ ^c$ <d>", "ЯЮЭЬЫЪЩШЧЦХФУТСРПОНМЛКЙИЗЖЕДГВБА"};
    TestFolder folder;
    folder.write("phrases", phrases.join('\n').toUtf8());
    // Prints one escaped line per phrase, encoded to cp1251 with '@' and '*' kept as they are.
    const QByteArray out = runShell("python3 -c \"import sys, urllib.parse as u; "
                                    "[print(u.quote_plus(l.rstrip(chr(10)).encode('cp1251'), safe='@*')) "
                                    "for l in open(sys.argv[1], encoding='utf-8')]\" " +
                                    folder.file("phrases"));
    const QStringList expected = QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), phrases.size());
    for (qsizetype i = 0; i < phrases.size(); ++i)
        EXPECT_EQ("pre" + encodeQuery(phrases[i]) + "suf", "pre" + expected[i] + "suf") << phrases[i].toStdString();
}

TEST(SearchPhrases, pageNamesComeFromTheEntry) {
    struct Case {
        QString entry;
        QString stem;
    };
    // A URL: entry, in any case, loses its prefix and "http:", and the rest, with '/', ':', '.'
    // and '?' turned to '_', follows "p_". Without "http:" the stem is empty. Plain entries keep
    // their text, with reserved characters, tab and DEL turned to '_'.
    const Case cases[] = {
        {"cats and dogs", "cats and dogs"},
        {"URL:http://www.a.ru/x?y=1", "p___www_a_ru_x_y=1"},
        {"url:htt", ""},
        {"url:htt       ", ""},
        {"url:http:", "p_"},
        {"a/b\\c:d@e.f*g?h%i", "a_b_c_d_e_f_g_h_i"},
        {QString("a\tb") + QChar(0x7F), "a_b_"},
        {"  ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(downloadPageStem(c.entry), c.stem) << c.entry.toStdString();
    const QString sixty = QString(52, 'p') + "_1234567";
    // A 60-character base keeps its last 51, so the number at its end survives; a 50-character
    // base stays whole.
    EXPECT_EQ(downloadPageFileBase(sixty), sixty.right(51));
    EXPECT_EQ(downloadPageFileBase(QString(50, 'p')), QString(50, 'p'));
    EXPECT_EQ(downloadPageLines("t", "http://u/"),
              (QStringList{"<!-- DownloadPage=\"True\"-->", "<!-- SearchWords=\"t\"-->", "<!-- DownloadURL=\"http://u/\" -->"}));
}

TEST(SearchPhrases, aNameTakenInAnyLetterCaseOrEarlierInTheRunIsDrawnAgain) {
    TestFolder folder;
    folder.write("КОШКИ_1.HTM", "taken");
    // 1 collides with the upper-case file and the second 2 with the page just written, so four
    // draws give pages 2 and 3.
    std::vector<quint32> numbers = {1, 2, 2, 3};
    std::size_t next = 0;
    const auto draw = [&] { return numbers.at(next++); };
    const DownloadPagesRun run = writeDownloadPages(folder.path(), {"кошки", "кошки"}, "q=", "", draw);
    EXPECT_EQ(run.written, (QStringList{folder.file("кошки_2.htm"), folder.file("кошки_3.htm")}));
    EXPECT_EQ(next, numbers.size());
    EXPECT_EQ(folder.read("КОШКИ_1.HTM"), QByteArray("taken"));
}

TEST(SearchPhrases, pagesAreWrittenOncePerUrlAndNamesDrawnAgainOnCollisionUntilAnEntryGivesNoName) {
    TestFolder folder;
    folder.write("cats_7.htm", "<p>taken\r\n");
    folder.write("old.html", "<!-- DownloadURL=\"HTTP://OLD/\" -->\r\n");
    std::vector<quint32> numbers = {7, 8, 9, 10, 11};
    std::size_t next = 0;
    const auto draw = [&] { return numbers.at(next++); };
    // 7 and 8 go to the first "cats". The old address already has a page, matched in any case, so
    // it takes no draw. The blank entry is passed over, and the second "cats" still gets its own
    // page. " url:x " has no name, so the run stops there and never reaches "dogs".
    const DownloadPagesRun run =
        writeDownloadPages(folder.path(), {"cats", "url:http://old/", "  ", "cats", "url:http://www.new/", " url:x ", "dogs"}, "q=", "", draw);
    EXPECT_EQ(run.written, (QStringList{folder.file("cats_8.htm"), folder.file("cats_9.htm"), folder.file("p___www_new__10.htm")}));
    EXPECT_EQ(run.newPageName, QStringLiteral("p___www_new__10"));
    EXPECT_EQ(run.stoppedAt, QStringLiteral("url:x"));
    EXPECT_EQ(next, 4u) << "no page for the entry after the one without a name";
    EXPECT_EQ(folder.read("cats_7.htm"), QByteArray("<p>taken\r\n"));
    EXPECT_EQ(folder.read("cats_8.htm"), QByteArray("<!-- DownloadPage=\"True\"-->\r\n<!-- SearchWords=\"cats\"-->\r\n"
                                                    "<!-- DownloadURL=\"q=cats\" -->\r\n"));

    const auto before = folder.snapshot();
    // Every entry now has its page, so this run writes and reports nothing.
    const DownloadPagesRun again = writeDownloadPages(folder.path(), {"cats", "url:http://www.new/"}, "q=", "", draw);
    EXPECT_TRUE(again.written.isEmpty());
    EXPECT_TRUE(again.newPageName.isEmpty());
    EXPECT_TRUE(again.stoppedAt.isEmpty());
    EXPECT_EQ(folder.snapshot(), before);
}
