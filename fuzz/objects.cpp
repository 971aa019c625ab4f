// Fuzzes what an embedded object's group is read as: its \objdata, the OLE1 object and the
// package inside. Nothing crashes or reads past its bytes, and what parses writes back to bytes
// that read as the same thing.

#include "rtf/ObjectData.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rtf::Object object;
    object.source = std::string(bytes);
    const rtf::ObjectContents contents = rtf::objectContents(object);
    if (contents.kind == rtf::ObjectKind::Package) {
        const rtf::Object again = rtf::packageObject(contents.package, {}, 100, 100);
        const rtf::ObjectContents reread = rtf::objectContents(again);
        if (reread.kind != rtf::ObjectKind::Package || !(reread.package == contents.package)) std::abort();
    }
    if (contents.kind == rtf::ObjectKind::Link && rtf::objectContents(rtf::linkObject(contents.linkPath, {}, 1, 1)).linkPath != contents.linkPath) {
        std::abort();
    }
    // The same bytes as OLE1 object and as package native data.
    if (const auto ole = rtf::readOle1Object(bytes)) {
        const auto again = rtf::readOle1Object(rtf::writeOle1Object(*ole));
        if (!again || !(*again == *ole)) std::abort();
    }
    if (const auto package = rtf::readPackage(bytes)) {
        const auto again = rtf::readPackage(rtf::writePackage(*package));
        if (!again || !(*again == *package)) std::abort();
    }
    rtf::safeBaseName(bytes);
    return 0;
}
