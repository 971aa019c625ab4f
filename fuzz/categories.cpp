// Saved pages come from anywhere: the category filter's rules and the export's text take any
// bytes. Property: no crash; the category tree is well formed and is its own fixed point
// (the paths of its nodes give the same tree back); page text reaches windows-1251 whole.

#include "Expect.h"

#include "pages/CategoryFilter.h"
#include "pages/HtmlExport.h"
#include "pages/PageHeader.h"
#include "textfiles/Cp1251.h"
#include "textfiles/TextList.h"

#include <cstdint>

namespace {

bool sameTree(const std::vector<textfiles::TreeLine>& a, const std::vector<textfiles::TreeLine>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].level != b[i].level || a[i].text != b[i].text) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QStringList lines = textfiles::parseTextList(bytes);
    // Every line as a header line, so that the rules see more than the leading comment block.
    const QStringList paths = webpages::categoryPaths(lines);
    const std::vector<textfiles::TreeLine> tree = webpages::categoryTree(paths);
    QStringList nodePaths;
    QStringList ancestors;
    int previous = -1;
    for (const textfiles::TreeLine& line : tree) {
        expect(line.level >= 0 && line.level <= previous + 1);
        ancestors.resize(line.level);
        ancestors.append(line.text);
        nodePaths.append(ancestors.join(QLatin1Char('/')) + QLatin1Char('/'));
        previous = line.level;
    }
    expect(sameTree(webpages::categoryTree(nodePaths), tree));
    webpages::filesWithCategoryText(QString(), {}, paths);

    if (const std::optional<QStringList> text = webpages::noteTextLines(bytes)) {
        for (const QString& line : *text) {
            const QString page = webpages::withCharacterReferences(line);
            expect(textfiles::encodeCp1251(page).count('?') == line.count(QLatin1Char('?')));
        }
        webpages::nodePageLines(lines.value(0), *text, lines.value(1), lines.value(2), {});
        webpages::oneFileSection(*text);
    }
    for (const QString& line : lines) {
        const QString href = webpages::hrefOf(webpages::ChangeLiters(line));
        expect(!href.contains(QLatin1Char('"')) && !href.contains(QLatin1Char('#')) && !href.contains(QLatin1Char('?')));
    }
    return 0;
}
