/*
 * Converts between plain Cp1251 bytes and the neutral document. Each line becomes one paragraph
 * without formatting, and writing joins the paragraphs' text with CR LF.
 */
#include "platform/rtf/PlainText.h"

#include "platform/core/CodePages.h"

namespace rtf {

Document readPlainText(std::string_view bytes) {
    Document document;
    auto addParagraph = [&document](std::string_view line) {
        Paragraph paragraph;
        if (!line.empty()) paragraph.runs.push_back({CharFormat{}, codepage::toUtf8(codepage::Page::Cp1251, line)});
        document.paragraphs.push_back(std::move(paragraph));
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
        // A CR LF pair counts as one line end, and a lone CR or LF also ends a line. So the bytes
        // a, CR, CR, b give the paragraphs a, an empty one, and b.
        pos += c == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n' ? 2 : 1;
        start = pos;
    }
    if (start < bytes.size()) {
        addParagraph(bytes.substr(start));
        document.lastParagraphEnded = false;
    } else {
        document.lastParagraphEnded = !document.paragraphs.empty();
    }
    return document;
}

std::string paragraphText(const Paragraph& paragraph) {
    std::string text;
    for (const Run& run : paragraph.runs) {
        // Pictures and objects add nothing; only string runs are joined.
        if (const auto* part = std::get_if<std::string>(&run.content)) text.append(*part);
    }
    return text;
}

std::string writePlainText(const Document& document) {
    std::string out;
    for (std::size_t index = 0; index < document.paragraphs.size(); ++index) {
        out.append(codepage::fromUtf8(codepage::Page::Cp1251, paragraphText(document.paragraphs[index])));
        // The final CR LF is written only when the last paragraph was ended, so a text read
        // without a final line end is written back without one.
        if (index + 1 < document.paragraphs.size() || document.lastParagraphEnded) out.append("\r\n");
    }
    return out;
}

}  // namespace rtf
