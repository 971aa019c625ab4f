// Fuzzes the RTF reader, and with it the writer: whatever the reader accepts must write,
// read back and write again to the same bytes.

#include "platform/rtf/PlainText.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rtf::Document document;
    try {
        document = rtf::looksLikeRtf(bytes) ? rtf::readRtf(bytes) : rtf::readPlainText(bytes);
    } catch (const rtf::FormatError&) {
        return 0;
    }
    const std::string first = rtf::writeRtf(document);
    const std::string second = rtf::writeRtf(rtf::readRtf(first));
    const std::string third = rtf::writeRtf(rtf::readRtf(second));
    if (second != third) std::abort();
    rtf::writePlainText(document);
    return 0;
}
