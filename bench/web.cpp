// The download manager's work on large inputs, each at full size and a tenth in one run; the
// ratio of the two times stays near 10 while the work is linear.
//  - merge: a served page of 50 MB with 200,000 relative links, from the saved bytes to the
//    page file's bytes (lines read, header kept, links made absolute, lines written); goal 2 s.
//  - "Prepare list" over a folder of 10,000 pages, each with a header and a 20 KB body; goal 2 s.
//  - the link window's filters: 100,000 links (a tenth of them duplicates, some mail links)
//    against a stop list of 1,000 entries; goal 0.5 s.
//  - "Delete style and scripts" on a page of one 10 MB line full of script keywords; linear.
//  - the merge of a minified page, all on one line: 10,000 and 200,000 links; linear.
//  - "Make files" of the link window and of the search-phrase window, each on its own: a
//    download page for each of 1,000 and 100,000 links into an empty project folder; 100 times
//    the links in at most 150 times the time, the large run in seconds.
// Each time is the best of three runs, so that other work on the machine counts less.
// Usage: bench_web  (works in a temporary folder)

#include "pages/DownloadQueue.h"
#include "pages/LinkHarvest.h"
#include "pages/PageCommands.h"
#include "pages/PageMerge.h"
#include "pages/SearchPhrases.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

using namespace textfiles;
using namespace webpages;

namespace {

constexpr int kRuns = 3;

QByteArray servedPage(qsizetype bytes, int links) {
    QByteArray page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>big</title></head><body>\n";
    const qsizetype perLink = bytes / links;
    const QByteArray text = "<p>" + QByteArray(perLink - 60, 'w') + "</p>\n";
    for (int i = 0; i < links; ++i) page += "<a href=\"../d" + QByteArray::number(i % 100) + "/p" + QByteArray::number(i) + ".html\">l</a>\n" + text;
    return page + "</body></html>\n";
}

// The best time of merging `served` into a marked download page, with the page file's bytes
// written out too when `writeOut`; the merged lines of the last run.
std::pair<double, QStringList> timedMerge(const QByteArray& served, bool writeOut) {
    const QStringList page = {"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"http://h.example/a/b.html\" -->"};
    double best = 1e9;
    QStringList lines;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const Download download{parseTextList(served), "http://h.example/a/b.html", "UTF-8", "<!-- DataTime=\"1.1.2026/1:00:00\" -->", true};
        lines = mergedPage(page, download).value_or(QStringList());
        if (writeOut) formatTextList(lines);
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return {best, lines};
}

double mergeSeconds(qsizetype bytes, int links) {
    const QByteArray served = servedPage(bytes, links);
    const auto [seconds, lines] = timedMerge(served, true);
    const QByteArray out = formatTextList(lines);
    if (out.size() < served.size()) std::fprintf(stderr, "merged %lld of %lld bytes\n", qlonglong(out.size()), qlonglong(served.size()));
    return seconds;
}

double prepareSeconds(int pages) {
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    const QByteArray body = "<html><body>\r\n" + QByteArray(20000, 'x') + "\r\n</body></html>\r\n";
    for (int i = 0; i < pages; ++i) {
        const QByteArray marked = i % 2 ? "<!-- DownloadPage=\"True\"-->\r\n" : "";
        writeFileAtomically(folder + "page" + QString::number(i) + ".htm",
                            marked + "<!-- SearchWords=\"w\"-->\r\n<!-- DownloadURL=\"http://h.example/" + QByteArray::number(i) +
                                "\" -->\r\n" + body);
    }
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const PreparedQueue queue = prepareDownloadQueue(folder, {});
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        if (queue.items.size() != pages / 2) std::fprintf(stderr, "queued %lld of %d pages\n", qlonglong(queue.items.size()), pages / 2);
    }
    return best;
}

double harvestSeconds(int links, int stopEntries) {
    QStringList found;
    found.reserve(links);
    for (int i = 0; i < links; ++i) {
        const int site = i % 2000;
        found.append(i % 50 == 0 ? "mailto:u" + QString::number(i) + "@h.example"
                                 : "http://site" + QString::number(site) + ".example/p/" + QString::number(i % (links - links / 10)) + ".html");
    }
    QStringList stop;
    for (int i = 0; i < stopEntries; ++i) stop.append("http://site" + QString::number(i * 2) + ".example/" + (i % 3 ? "p/" : ""));
    stop.append(QString());
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QStringList listed = harvestLinks(found, stop);
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        if (listed.isEmpty()) std::fprintf(stderr, "no link listed\n");
    }
    return best;
}

double neutraliseSeconds(qsizetype bytes) {
    const QString chunk = QStringLiteral("<a onclick=\"f()\" style=\"x\">text</a><script>function g(){}</script> plain words; ");
    QString line;
    line.reserve(bytes + chunk.size());
    while (line.size() < bytes) line += chunk;
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<QStringList> broken = withKeywordsNeutralised({line});
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        if (!broken) std::fprintf(stderr, "nothing broken\n");
    }
    return best;
}

// A minified page: every link on its one line, relative and with a word of text each.
double oneLineMergeSeconds(int links) {
    QByteArray served = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>min</title></head><body>";
    for (int i = 0; i < links; ++i) served += "<a href=\"../d" + QByteArray::number(i % 100) + "/p" + QByteArray::number(i) + ".html\">link</a> ";
    served += "</body></html>\n";
    const auto [seconds, lines] = timedMerge(served, false);
    if (!lines.value(2).contains("http://h.example/d99/p" + QString::number(links - 1) + ".html"))
        std::fprintf(stderr, "the last link was not made absolute\n");
    return seconds;
}

// "Make files" into a fresh project folder: the link window's pages for `links` links, or the
// search-phrase window's pages for as many "url:" entries. Every link shares its first 15
// characters after the scheme, so every page name differs only in its number.
double makeFilesSeconds(int links, bool phraseWindow) {
    QStringList found;
    for (int i = 0; i < links; ++i) found.append((phraseWindow ? "url:" : "") + QStringLiteral("http://www.example.org/page%1.html").arg(i));
    std::mt19937 random(1);
    const auto draw = [&random] { return quint32(random() % 100000000u); };
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir dir;
        const QString folder = dir.path() + '/';
        QElapsedTimer clock;
        clock.start();
        const qsizetype written = phraseWindow ? writeDownloadPages(folder, found, {}, {}, draw).written.size()
                                               : writeHarvestPages(folder, found, draw).written.size();
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        if (written != links) std::fprintf(stderr, "wrote %lld of %d pages\n", qlonglong(written), links);
    }
    return best;
}

}  // namespace

int main() {
    const double mergeSmall = mergeSeconds(5'000'000, 20'000);
    const double mergeLarge = mergeSeconds(50'000'000, 200'000);
    std::printf("merge:    5 MB, 20,000 links %.3f s   50 MB, 200,000 links %.3f s (goal 2 s)   ratio %.1f (linear: 10, limit 12)\n",
                mergeSmall, mergeLarge, mergeLarge / mergeSmall);
    const double prepareSmall = prepareSeconds(1'000);
    const double prepareLarge = prepareSeconds(10'000);
    std::printf("prepare:  1,000 pages %.3f s   10,000 pages %.3f s (goal 2 s)   ratio %.1f (linear: 10, limit 12)\n",
                prepareSmall, prepareLarge, prepareLarge / prepareSmall);
    const double harvestSmall = harvestSeconds(10'000, 1'000);
    const double harvestLarge = harvestSeconds(100'000, 1'000);
    std::printf("harvest:  10,000 links %.3f s   100,000 links against 1,000 stop entries %.3f s (goal 0.5 s)\n", harvestSmall,
                harvestLarge);
    const double neutraliseSmall = neutraliseSeconds(1'000'000);
    const double neutraliseLarge = neutraliseSeconds(10'000'000);
    std::printf("scripts:  1 MB line %.3f s   10 MB line %.3f s   ratio %.1f (linear: 10, limit 12)\n", neutraliseSmall,
                neutraliseLarge, neutraliseLarge / neutraliseSmall);
    const double oneLineSmall = oneLineMergeSeconds(10'000);
    const double oneLineLarge = oneLineMergeSeconds(200'000);
    std::printf("one line: 10,000 links %.3f s   200,000 links %.3f s   ratio %.1f (linear: 20, limit 30)\n", oneLineSmall,
                oneLineLarge, oneLineLarge / oneLineSmall);
    for (const bool phraseWindow : {false, true}) {
        const double makeSmall = makeFilesSeconds(1'000, phraseWindow);
        const double makeLarge = makeFilesSeconds(100'000, phraseWindow);
        std::printf("make files (%s): 1,000 links %.3f s   100,000 links %.3f s (goal: seconds)   ratio %.1f (linear: 100, limit 150)\n",
                    phraseWindow ? "search phrases" : "link window", makeSmall, makeLarge, makeLarge / makeSmall);
    }
    return 0;
}
