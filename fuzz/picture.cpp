// The picture decoders over outside bytes: device-independent bitmaps, the bitmaps inside
// Windows and enhanced metafiles, and bitmap files. The first byte picks the container (DIB,
// WMF, EMF, BMP file); the rest is the picture. A bitmap file's DIB is never longer than the
// file; a decoded bitmap has the size its header gives, within the pixel cap.

#include "bitmaps/Dib.h"
#include "rtf/Metafile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Larger pictures are only sized: allocating their pixels on every run would slow the fuzzer
// without reaching other code.
constexpr std::int64_t kDecodedPixels = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string dib;
    switch (data[0] % 4) {
    case 0: dib = bytes; break;
    case 1: dib = rtf::dibOfWindowsMetafile(bytes); break;
    case 2: dib = rtf::dibOfEnhancedMetafile(bytes); break;
    default:
        dib = rtf::dibOfBitmapFile(bytes).value_or(std::string());
        if (dib.size() > bytes.size()) std::abort();
        break;
    }
    const auto pixels = rtf::dibPixels(dib);
    if (!pixels) {
        if (rtf::decodeDib(dib)) std::abort();
        return 0;
    }
    if (*pixels <= 0 || *pixels > rtf::kMaxPicturePixels) std::abort();
    if (*pixels > kDecodedPixels) return 0;
    const auto bitmap = rtf::decodeDib(dib);
    if (bitmap && (static_cast<std::int64_t>(bitmap->width) * bitmap->height != *pixels || bitmap->pixels.size() != static_cast<std::size_t>(*pixels))) std::abort();
    return 0;
}
