// Page files are downloaded from anywhere: the header readers and writers take any bytes.
// Property: no crash, and a key written by a writer reads back.

#include "Expect.h"

#include "platform/text/TextList.h"
#include "web/pages/PageHeader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines = textfiles::parseTextList(QByteArrayView(data, static_cast<qsizetype>(size)));
    const QString first = lines.value(0);
    for (const QString& key : {QStringLiteral("HidePage"), QStringLiteral("DownloadURL"), QString(), first}) {
        webpages::findKomand(lines, key);
        webpages::readPageHeader(lines, key);
        webpages::readPageHeaderFirst(lines, key);
    }
    const QStringList header = webpages::headerBlock(lines);
    webpages::pageSourceUrl(header);
    webpages::linkRewriteUrl(lines);
    expect(webpages::withHeader(header, lines) == lines);
    webpages::withKomand(lines, first, QStringLiteral("insert"));
    webpages::withKomand(lines, first, QStringLiteral("dellete"));

    // A value is one line without quotes; what a writer puts first, its reader gives back.
    QString value = lines.value(1);
    value.remove(QLatin1Char('"'));
    const QStringList page = QStringList{webpages::downloadUrlLine(value)} + lines;
    const QString read = webpages::readPageHeaderFirst(page, QStringLiteral("DownloadURL")).value;
    expect(webpages::trimBlanks(read) == webpages::trimBlanks(value));
    expect(webpages::findKomand(page, QStringLiteral("DownloadURL")) == webpages::asciiLower(read));
    expect(webpages::linkRewriteUrl(page) == value);

    const std::optional<QStringList> tree = webpages::withTreeKategory(lines, value);
    const QStringList withPath = tree.value_or(lines);
    expect(withPath.contains(webpages::treeKategoryLine(value)));
    expect(!webpages::withTreeKategory(withPath, value).has_value());

    if (const std::optional<QStringList> inserted =
            webpages::withKomand(lines, webpages::kHidePageLine, QStringLiteral("insert")))
        expect(webpages::findKomand(*inserted, QStringLiteral("HidePage")) == QStringLiteral("true"));
    return 0;
}
