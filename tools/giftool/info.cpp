// giftool info FILE: one line per frame, its fields separated by blanks: number (from 0),
// size, position, colour count, local or global table, interlace, delay in hundredths of a
// second, disposal, transparent index (- for none) and whether its data is damaged.

#include "Commands.h"
#include "GifToolFiles.h"

#include "gif/FrameCodec.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string transparentIndex(const gif::Frame& frame) {
    const auto control = std::find_if(frame.Extensions.rbegin(), frame.Extensions.rend(),
                                      [](const gif::TExtension& extension) { return extension.ExtType == gif::GraphicControl; });
    if (control == frame.Extensions.rend()) return "-";
    const std::string& rec = control->ExtRec;
    if ((static_cast<std::uint8_t>(rec[gif::kGcePackedAt]) & gif::kTransparentFlag) == 0) return "-";
    return std::to_string(static_cast<std::uint8_t>(rec[gif::kGceTransparentAt]));
}

int info(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    gif::Picture picture;
    readGifFile(args[0], picture);
    for (std::size_t number = 0; number < picture.Frames.size(); ++number) {
        gif::Frame& frame = *picture.Frames[number];
        // Damage shows only when the data is decoded.
        gif::DecodeFrameToDib(frame);
        std::printf("%zu size=%dx%d position=%d,%d colors=%d table=%s interlace=%s delay=%u disposal=%d transparent=%s corrupted=%s\n", number,
                    frame.Image->Width, frame.Image->Height, frame.Left, frame.Top, frame.Image->ColorMap.Count,
                    frame.LocalColors ? "local" : "global", frame.Interlaced ? "yes" : "no", frame.AnimateInterval / 10,
                    frame.DisposalMethod, transparentIndex(frame).c_str(), frame.Corrupted ? "yes" : "no");
    }
    return 0;
}

const Command command("info", "FILE", info);

}  // namespace
