// Page files are downloaded from anywhere: the header readers and writers take any bytes.
// Property: no crash, and a key written by a writer reads back.

#include "platform/text/TextList.h"
#include "web/pages/PageHeader.h"

#include <cstdint>

namespace {

void expect(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines = parseTextList(QByteArrayView(data, static_cast<qsizetype>(size)));
    const QString first = lines.value(0);
    for (const QString& key : {QStringLiteral("HidePage"), QStringLiteral("DownloadURL"), QString(), first}) {
        findKomand(lines, key);
        readPageHeader(lines, key);
        readPageHeaderFirst(lines, key);
    }
    const QStringList header = headerBlock(lines);
    pageSourceUrl(header);
    linkRewriteUrl(lines);
    expect(withHeader(header, lines) == lines);
    withKomand(lines, first, QStringLiteral("insert"));
    withKomand(lines, first, QStringLiteral("dellete"));

    // A value is one line without quotes; what a writer puts first, its reader gives back.
    QString value = lines.value(1);
    value.remove(QLatin1Char('"'));
    const QStringList page = QStringList{downloadUrlLine(value)} + lines;
    const QString read = readPageHeaderFirst(page, QStringLiteral("DownloadURL")).value;
    expect(trimBlanks(read) == trimBlanks(value));
    expect(findKomand(page, QStringLiteral("DownloadURL")) == asciiLower(read));
    expect(linkRewriteUrl(page) == value);

    const std::optional<QStringList> tree = withTreeKategory(lines, value);
    const QStringList withPath = tree.value_or(lines);
    expect(withPath.contains(treeKategoryLine(value)));
    expect(!withTreeKategory(withPath, value).has_value());

    if (const std::optional<QStringList> inserted = withKomand(lines, kHidePageLine, QStringLiteral("insert")))
        expect(findKomand(*inserted, QStringLiteral("HidePage")) == QStringLiteral("true"));
    return 0;
}
