// A downloaded page is anyone's bytes: the merge and the link rewriting take any source.
// Property: no crash; rewriting keeps the line count and is a fixed point (a rewritten link is
// absolute, so a second pass leaves the page as the first left it); no line of the source joins
// the merged page's header; an empty source changes nothing; a page the queue takes has an
// address of the web.

#include "Expect.h"

#include "pages/DownloadQueue.h"
#include "pages/LinkRewrite.h"
#include "pages/PageMerge.h"
#include "textfiles/TextList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const charsets[] = {"utf-8", "windows-1251", "koi8-r", "no-such-charset"};
    const QString charset = QString::fromLatin1(charsets[data[0] % 4]);
    const QByteArrayView rest(data + 1, static_cast<qsizetype>(size - 1));
    const qsizetype split = rest.indexOf('\f');
    const QStringList page = textfiles::parseTextList(split < 0 ? QByteArrayView() : rest.first(split));
    const QStringList source = textfiles::parseTextList(split < 0 ? rest : rest.sliced(split + 1));

    for (const char* served : {"UTF-16LE", "UTF-16BE", "UTF-32", "UTF-8"})
        webpages::storableSource(rest.toByteArray(), QString::fromLatin1(served));

    const QString base = QStringLiteral("http://h.example/a/b.html?q#f");
    const QStringList rewritten = webpages::rewriteLinks(source, base, charset);
    expect(rewritten.size() == source.size());
    expect(webpages::rewriteLinks(rewritten, base, charset) == rewritten);
    webpages::baseHref(source, base);
    for (const QString& line : source) webpages::resolveReference(base, line);

    const QStringList declared = webpages::withCharsetDeclared(source, charset);
    expect(declared.size() - source.size() <= 1);
    const webpages::Download download{source, base, charset, QStringLiteral("<!-- DataTime=\"d/t\" -->"), data[0] % 2 == 0};
    if (const std::optional<QStringList> merged = webpages::mergedPage(page, download)) {
        expect(!source.isEmpty());
        expect(merged->size() >= source.size());
        expect(webpages::headerRun(*merged).size() <= webpages::headerRun(page).size() + 1);
    }
    const webpages::QueueVerdict verdict = webpages::queueVerdict(page);
    if (verdict.kind == webpages::QueueVerdict::Queue) expect(!webpages::downloadAddress(verdict.text).isEmpty());
    return 0;
}
