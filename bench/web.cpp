// The download manager's work on large inputs, each at full size and a tenth in one run; the
// ratio of the two times stays near 10 while the work is linear.
//  - merge: a served page of 50 MB with 200,000 relative links, from the saved bytes to the
//    page file's bytes (lines read, header kept, links made absolute, lines written); goal 2 s.
//  - "Prepare list" over a folder of 10,000 pages, each with a header and a 20 KB body; goal 2 s.
//  - the link window's filters: 100,000 links (a tenth of them duplicates, some mail links)
//    against a stop list of 1,000 entries; goal 0.5 s.
//  - "Delete style and scripts" on a page of one 10 MB line full of script keywords; linear.
// Each time is the best of three runs, so that other work on the machine counts less.
// Usage: bench_web  (works in a temporary folder)

#include "pages/DownloadQueue.h"
#include "pages/LinkHarvest.h"
#include "pages/PageCommands.h"
#include "pages/PageMerge.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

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

double mergeSeconds(qsizetype bytes, int links) {
    const QByteArray served = servedPage(bytes, links);
    const QStringList page = {"<!-- DownloadPage=\"True\"-->", "<!-- DownloadURL=\"http://h.example/a/b.html\" -->"};
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const Download download{parseTextList(served), "http://h.example/a/b.html", "UTF-8", "<!-- DataTime=\"1.1.2026/1:00:00\" -->", true};
        const std::optional<QStringList> merged = mergedPage(page, download);
        const QByteArray out = formatTextList(merged.value_or(QStringList()));
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        if (out.size() < served.size()) std::fprintf(stderr, "merged %lld of %lld bytes\n", qlonglong(out.size()), qlonglong(served.size()));
    }
    return best;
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
    return 0;
}
