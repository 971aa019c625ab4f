// Fuzzes the GIF reader and the LZW decoder, and with them the writer: whatever reads decodes
// without reaching past its pixels, and a picture written, read back and written again gives
// the same bytes with the same pixels. A frame of no width or height takes the size of the
// screen when it is read again, and the screen is as large as the frames when written: such
// pictures only have to be written again without harm.

#include "gif/FrameCodec.h"
#include "gif/GifError.h"
#include "gif/GifFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Frames are decoded up to this size: larger ones cost the fuzzer time, not coverage (the
// reader refuses more than the picture cap before anything is allocated).
constexpr std::int64_t kDecodedPixels = 1 << 22;

std::vector<std::string> decodeAll(gif::Picture& picture) {
    std::vector<std::string> frames;
    for (auto& frame : picture.Frames) {
        if (static_cast<std::int64_t>(frame->Image->Width) * frame->Image->Height > kDecodedPixels) {
            frames.emplace_back("(large)");
            continue;
        }
        try {
            frames.push_back(gif::DecodeFrameToDib(*frame));
        } catch (const gif::Error& error) {
            frames.emplace_back(error.what());
        }
    }
    return frames;
}

bool hasEmptyFrame(const gif::Picture& picture) {
    for (const auto& frame : picture.Frames) {
        if (frame->Image->Width == 0 || frame->Image->Height == 0) return true;
    }
    return false;
}

// What a written picture gives when it is read back and written again.
std::string readAndWrite(const std::string& first, gif::Picture& again) {
    gif::readGifStream(again, first);
    return gif::writeGifStream(again, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    gif::Picture picture;
    try {
        gif::readGifStream(picture, bytes);
    } catch (const gif::Error&) {
        return 0;
    } catch (const gif::ReadError&) {
        return 0;
    }
    const std::vector<std::string> pixels = decodeAll(picture);
    std::string first;
    try {
        first = gif::writeGifStream(picture, false);
    } catch (const gif::Error&) {
        return 0;
    }
    gif::Picture again;
    std::string second;
    try {
        second = readAndWrite(first, again);
    } catch (const gif::Error&) {
        if (hasEmptyFrame(picture)) return 0;
        throw;
    }
    if (again.Frames.size() != picture.Frames.size()) std::abort();
    if (hasEmptyFrame(picture)) return 0;
    if (second != first) std::abort();
    if (decodeAll(again) != pixels) std::abort();
    return 0;
}
