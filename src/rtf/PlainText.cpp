/*
 * Reads windows-1251 bytes as one paragraph per line and writes paragraphs back as windows-1251
 * lines joined by CR LF. Every paragraph gets default character and paragraph formats. Whether the
 * last line had an ending is kept so that writing reproduces it.
 */
#include "rtf/PlainText.h"

#include "codepages/CodePages.h"
#include "rtf/RtfReader.h"

namespace rtf {

Document readPlainText(std::string_view bytes) {
    if (bytes.size() > kMaxInputBytes) throw FormatError("text too large");
    Document document;
    auto addParagraph = [&document](std::string_view line) {
        // An empty line still ends a paragraph, one without runs.
        if (!line.empty()) document.addText(CharFormat{}, codepage::toUtf8(codepage::Page::Cp1251, line));
        document.endParagraph(ParagraphFormat{});
    };
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const char c = bytes[pos];
        if (c != '\r' && c != '\n') {
            ++pos;
            continue;
        }
        addParagraph(bytes.substr(start, pos - start));
        // CR LF is stepped over as one line end. CR CR or LF CR give two line ends, and so an
        // empty paragraph between them.
        pos += c == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n' ? 2 : 1;
        start = pos;
    }
    // "a\r\nb" leaves "b" unended. "a\r\n" gives one ended paragraph. Empty input gives no
    // paragraph, which is not ended.
    if (start < bytes.size()) {
        addParagraph(bytes.substr(start));
        document.setLastParagraphEnded(false);
    } else {
        document.setLastParagraphEnded(document.paragraphCount() > 0);
    }
    return document;
}

std::string writePlainText(const Document& document) {
    std::string out;
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) {
        out.append(codepage::fromUtf8(codepage::Page::Cp1251, document.paragraphText(index)));
        // The last paragraph gets CR LF only when it was read with a line end.
        if (index + 1 < document.paragraphCount() || document.lastParagraphEnded()) out.append("\r\n");
    }
    return out;
}

}  // namespace rtf
