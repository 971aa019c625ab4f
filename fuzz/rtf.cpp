// Fuzzes the RTF reader, and with it the writer: a save never changes a note's text. Whatever
// reads (as RTF, or as plain text when it is not RTF) must write, read back with the same
// text, and write again to the same bytes: read-write reaches its fixed point at the first save.

#include "rtf/PlainText.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> textOf(const rtf::Document& document) {
    std::vector<std::string> paragraphs;
    for (std::size_t index = 0; index < document.paragraphCount(); ++index) paragraphs.push_back(document.paragraphText(index));
    if (document.lastParagraphEnded()) paragraphs.emplace_back("(ended)");
    return paragraphs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rtf::Document document;
    try {
        document = rtf::looksLikeRtf(bytes) ? rtf::readRtf(bytes) : rtf::readPlainText(bytes);
    } catch (const rtf::FormatError&) {
        return 0;
    }
    const std::string first = rtf::writeRtf(document);
    const rtf::Document again = rtf::readRtf(first);
    if (textOf(again) != textOf(document)) std::abort();
    if (rtf::writeRtf(again) != first) std::abort();
    rtf::writePlainText(document);
    return 0;
}
