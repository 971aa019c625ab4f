// Page files are downloaded from anywhere: the header readers and writers take any bytes.
// Property: no crash, and a key written by a writer reads back.

#include "Expect.h"

#include "pages/PageHeader.h"
#include "textfiles/TextList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines = textfiles::parseTextList(QByteArrayView(data, static_cast<qsizetype>(size)));
    const QString first = lines.value(0);
    for (const QString& key : {QStringLiteral("HidePage"), QStringLiteral("DownloadURL"), QString(), first}) {
        webpages::readPageHeaderIgnoringCase(lines, key);
        webpages::readPageHeader(lines, key);
        webpages::readPageHeaderFirst(lines, key);
    }
    const QStringList header = webpages::headerBlock(lines);
    webpages::pageSourceUrl(header);
    webpages::linkRewriteUrl(lines);
    expect(webpages::withHeader(header, lines) == lines);
    webpages::withHeaderLine(lines, first, QStringLiteral("insert"));
    webpages::withHeaderLine(lines, first, QStringLiteral("dellete"));

    // A value is one line without quotes; what a writer puts first, its reader gives back.
    QString value = lines.value(1);
    value.remove(QLatin1Char('"'));
    const QStringList page = QStringList{webpages::downloadUrlLine(value)} + lines;
    const QString read = webpages::readPageHeaderFirst(page, QStringLiteral("DownloadURL")).value;
    expect(webpages::trimBlanks(read) == webpages::trimBlanks(value));
    expect(webpages::readPageHeaderIgnoringCase(page, QStringLiteral("DownloadURL")) == webpages::asciiLower(read));
    expect(webpages::linkRewriteUrl(page) == value);

    const std::optional<QStringList> tree = webpages::withTreePathLine(lines, value);
    const QStringList withPath = tree.value_or(lines);
    expect(withPath.contains(webpages::treePathLine(value)));
    expect(!webpages::withTreePathLine(withPath, value).has_value());

    if (const std::optional<QStringList> inserted =
            webpages::withHeaderLine(lines, webpages::kHidePageLine, QStringLiteral("insert")))
        expect(webpages::readPageHeaderIgnoringCase(*inserted, QStringLiteral("HidePage")) == QStringLiteral("true"));
    return 0;
}
