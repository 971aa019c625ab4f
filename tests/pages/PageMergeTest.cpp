/*
 * Checks how a download is folded into a page carrying the download mark, and how fetched bytes
 * are prepared for storage. In the expected pages, mergedPage keeps the page's header minus every
 * mark and drops the old body. It then adds the download's date line and the source, with links
 * made absolute, a charset meta added when the source declares none, and comment lines pushed in
 * by a blank. It returns nullopt, leaving the page untouched, for an empty source or a browser
 * error page.
 */
#include "pages/PageHeader.h"
#include "pages/PageMerge.h"

#include <gtest/gtest.h>

using namespace webpages;

namespace {

const QString kMark = kDownloadPageLine;
const QString kUrlLine = QStringLiteral("<!-- DownloadURL=\"http://old.example/d/p.html\" -->");
const QString kDate = QStringLiteral("<!-- DataTime=\"1.2.2026/10:11:12\" -->");

// A successful fetch with utf-8, the shared date line and the title test on; finalUrl is the
// address the fetch ended at.
Download served(const QStringList& source, const QString& finalUrl = "http://h.example/d/p.html") {
    return {source, finalUrl, "utf-8", kDate, true};
}

}  // namespace

TEST(PageMerge, freshPageKeepsItsHeaderLosesItsMarkAndTakesTheSource) {
    const QStringList page = {kMark, "<!-- SearchWords=\"w\"-->", kUrlLine};
    const QStringList source = {"<!DOCTYPE html>", "<html><head><meta charset=\"utf-8\"></head>", "<a href=\"x\">x</a>", ""};
    const QStringList expected = {"<!-- SearchWords=\"w\"-->", kUrlLine, kDate, "<!DOCTYPE html>",
                                  "<html><head><meta charset=\"utf-8\"></head>", "<a href=\"http://h.example/d/x\">x</a>", ""};
    EXPECT_EQ(mergedPage(page, served(source)), expected);
}

TEST(PageMerge, pageDownloadedBeforeLosesItsOldBodyAndKeepsBothTimeLines) {
    const QStringList page = {kMark, kUrlLine, "<!-- Date/Time= 1.1.2026 9:00:00 -->", "<!--x-->", "<p>old", "<!-- late -->"};
    const QStringList expected = {kUrlLine, "<!-- Date/Time= 1.1.2026 9:00:00 -->", kDate, "<meta charset=\"utf-8\">", "<p>new"};
    // The old "Date/Time=" line survives beside the new one, and the charset meta precedes the
    // source because "<p>new" declares none.
    EXPECT_EQ(mergedPage(page, served({"<p>new"})), expected);
    // Every mark of the header goes.
    EXPECT_EQ(mergedPage({kMark, kMark, kUrlLine}, served({"<p>"})),
              (QStringList{kUrlLine, kDate, "<meta charset=\"utf-8\">", "<p>"}));
}

TEST(PageMerge, browserErrorPagesLeaveThePageAsItWas) {
    const QStringList page = {kMark, kUrlLine};
    const QStringList textA = {"<p>Невозможно отобразить страницу, увы"};
    const QStringList titleB = {"<title>Нет страницы для отображения </title>"};
    EXPECT_EQ(mergedPage(page, served(textA)), std::nullopt);
    EXPECT_EQ(mergedPage(page, served(titleB)), std::nullopt);
    // Slots 2 and 3 test the first text only.
    Download slot2 = served(titleB);
    // With titleTest off the title match no longer counts, so the page merges; dateTimeLine builds
    // the "Date/Time=" form of the line.
    slot2.titleTest = false;
    slot2.dateLine = dateTimeLine("1.2.2026", "10:11:12");
    EXPECT_EQ(mergedPage(page, slot2),
              (QStringList{kUrlLine, "<!-- Date/Time= 1.2.2026 10:11:12 -->", "<meta charset=\"utf-8\">", titleB[0]}));
}

TEST(PageMerge, commentLinesOfTheSourceNeverJoinTheHeader) {
    const QStringList page = {kMark, kUrlLine};
    const QStringList source = {"<!-- DownloadPage=\"True\"-->", "<!-- HidePage=\"True\"-->", "<!DOCTYPE html>",
                                "<html lang=\"ru\"><head><meta charset=\"utf-8\"></head>",
                                "<!-- DownloadURL=\"http://elsewhere.example/\" -->", "<p>text <!-- inline --></p>"};
    const std::optional<QStringList> merged = mergedPage(page, served(source));
    ASSERT_TRUE(merged);
    // Each source line opening with "<!--" gets a leading blank, so no reader takes it for a
    // header line; the comment inside the paragraph stays as it is.
    EXPECT_EQ(*merged, (QStringList{kUrlLine, kDate, " <!-- DownloadPage=\"True\"-->", " <!-- HidePage=\"True\"-->",
                                   "<!DOCTYPE html>", "<html lang=\"ru\"><head><meta charset=\"utf-8\"></head>",
                                   " <!-- DownloadURL=\"http://elsewhere.example/\" -->", "<p>text <!-- inline --></p>"}));
    // What the program's readers make of the merged page: its own header only.
    EXPECT_EQ(headerRun(*merged), (QStringList{kUrlLine, kDate}));
    EXPECT_EQ(readPageHeader(*merged, QStringLiteral("DownloadURL")),
              (PageHeaderValue{QStringLiteral("http://old.example/d/p.html"), false}));
    EXPECT_EQ(readPageHeaderIgnoringCase(*merged, QStringLiteral("HidePage")), std::nullopt);
}

TEST(PageMerge, sourcesAreStoredInAnEightBitCharsetWithoutAByteOrderMark) {
    const QString text = QStringLiteral("<p>Текст</p>\r\n");
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    // Builds UTF-16 bytes by hand after each byte order mark: low byte first for little-endian,
    // high byte first for big-endian. Every character here fits in 16 bits.
    for (const QChar ch : text) {
        le += char(ch.unicode() & 0xFF);
        le += char(ch.unicode() >> 8);
        be += char(ch.unicode() >> 8);
        be += char(ch.unicode() & 0xFF);
    }
    // Both UTF-16 orders, and UTF-8 with or without its mark, come out as UTF-8 with no mark under
    // one spelling of the name, which is matched in any case. windows-1251 bytes pass untouched,
    // even a leading UTF-8 mark.
    EXPECT_EQ(storableSource(le, "UTF-16LE"), (StorableSource{text.toUtf8(), "UTF-8"}));
    EXPECT_EQ(storableSource(be, "utf-16be"), (StorableSource{text.toUtf8(), "UTF-8"}));
    EXPECT_EQ(storableSource("\xEF\xBB\xBF" + text.toUtf8(), "UTF-8"), (StorableSource{text.toUtf8(), "UTF-8"}));
    EXPECT_EQ(storableSource(text.toUtf8(), "UTF-8"), (StorableSource{text.toUtf8(), "UTF-8"}));
    EXPECT_EQ(storableSource("\xEF\xBB\xBF<p>\xD2", "windows-1251"), (StorableSource{"\xEF\xBB\xBF<p>\xD2", "windows-1251"}));
}

TEST(PageMerge, emptySourceLeavesThePageAsItWas) {
    // A page stays as it was on an empty source, downloaded before or not; an empty page still
    // takes the date, charset and source.
    EXPECT_EQ(mergedPage({kMark, kUrlLine, "<p>old"}, served({})), std::nullopt);
    EXPECT_EQ(mergedPage({kMark, kUrlLine, kDate, "<p>downloaded before"}, served({})), std::nullopt);
    EXPECT_EQ(mergedPage({}, served({"<p>"})), (QStringList{kDate, "<meta charset=\"utf-8\">", "<p>"}));
}

TEST(PageMerge, linksResolveAgainstBaseHrefElseFinalAddressElseTheDownloadUrl) {
    const QStringList page = {kMark, kUrlLine};
    Download withBase = served({"<meta charset=\"utf-8\"><base href=\"/root/\">", "<a href=\"x\">"});
    // A relative base href resolves against the final address's host. Without one, links resolve
    // against the final address, and with no final address, against the page's DownloadURL.
    EXPECT_EQ(mergedPage(page, withBase)->last(), QStringLiteral("<a href=\"http://h.example/root/x\">"));
    EXPECT_EQ(mergedPage(page, served({"<meta charset=utf-8>", "<a href=\"x\">"}, "http://moved.example/n/q"))->last(),
              QStringLiteral("<a href=\"http://moved.example/n/x\">"));
    EXPECT_EQ(mergedPage(page, served({"<meta charset=utf-8>", "<a href=\"x\">"}, ""))->last(),
              QStringLiteral("<a href=\"http://old.example/d/x\">"));
}

TEST(PageMerge, charsetOfTheHeaderAloneIsDeclaredAfterTheDoctype) {
    struct Case {
        QStringList source;
        QStringList expected;
    };
    const QString meta = QStringLiteral("<meta charset=\"koi8-r\">");
    // The meta goes right after a doctype line, in any case and with blanks around it, or first
    // when there is none. A doctype sharing its line with "<html>" gets the meta spliced in. An
    // http-equiv charset counts as declared, but a meta charset after "<head></head>" does not. An
    // empty charset adds nothing.
    const Case cases[] = {
        {{"<html>"}, {meta, "<html>"}},
        {{"<!DOCTYPE html>", "<html>"}, {"<!DOCTYPE html>", meta, "<html>"}},
        {{"  <!doctype html>  "}, {"  <!doctype html>  ", meta}},
        {{"<!DOCTYPE html><html>"}, {"<!DOCTYPE html>" + meta + "<html>"}},
        {{"<head><META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"},
         {"<head><META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"}},
        {{"<head></head><body><meta charset=utf-8>"}, {meta, "<head></head><body><meta charset=utf-8>"}},
    };
    for (const Case& c : cases) EXPECT_EQ(withCharsetDeclared(c.source, "koi8-r"), c.expected) << c.source.join('|').toStdString();
    EXPECT_EQ(withCharsetDeclared({"<html>"}, ""), QStringList{"<html>"});
    EXPECT_EQ(declaredCharset({"<meta charset='windows-1251'>"}), QStringLiteral("windows-1251"));
}
