/*
 * Parses a GIF byte stream into a Picture whose frames stay encoded, and writes such a Picture
 * back to bytes. readGifStream reads the screen descriptor and the global table. It then reads
 * runs of extension blocks, each handed to the image that follows it. readImage copies the
 * code-size byte and sub-blocks unchanged, then takes delay, transparency and disposal from the
 * frame's graphic control blocks. writeGifStream refreshes each frame's control block and the
 * screen size, then emits header, tables, loop block, frames, picture comment and trailer.
 * Picture-wide data sits in the shared TGIFData and per-frame data in each frame's shared
 * TGIFItem.
 */
#include "gif/GifFile.h"

#include "bitmaps/Dib.h"
#include "bitmaps/LittleEndian.h"
#include "gif/GifError.h"

#include <algorithm>
#include <cstdio>

namespace gif {

// Entries are three bytes, red first, and red lands in the low byte: index 2 reads Colors[6], [7]
// and [8] and gives red | green << 8 | blue << 16. Callers keep index below Count, as
// FindColorIndex and the reader's index checks do.
TColor GifColorTable::color(int index) const {
    const auto at = static_cast<std::size_t>(index) * 3;
    return Colors[at] | static_cast<TColor>(Colors[at + 1]) << 8 | static_cast<TColor>(Colors[at + 2]) << 16;
}

// Writes the layout color reads, so setColor(i, r, g, b) followed by color(i) gives r | g << 8 | b
// << 16.
void GifColorTable::setColor(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const auto at = static_cast<std::size_t>(index) * 3;
    Colors[at] = red;
    Colors[at + 1] = green;
    Colors[at + 2] = blue;
}

// Each frame made here starts with its own empty record, so Image is not null for it.
Frame::Frame() : Image(std::make_shared<TGIFItem>()) {}

// The record is replaced rather than cleared, so a frame still sharing the old TGIFItem keeps its
// data.
void Frame::NewImage() {
    Image = std::make_shared<TGIFItem>();
    Corrupted = false;
    Grayscale = false;
    TransparentColor = clNone;
    Left = Top = 0;
    Interlaced = false;
    AnimateInterval = 0;
    DisposalMethod = 0;
    LocalColors = false;
}

// A frame without encoded data counts as 0 wide and high, both for UpdateScreenSize and for the
// descriptor writeGifStream writes.
int Frame::frameWidth() const { return Image->ImageData ? Image->Width : 0; }
int Frame::frameHeight() const { return Image->ImageData ? Image->Height : 0; }

Picture::Picture() : Data(std::make_shared<TGIFData>()) {}

// Version goes back to kNoVersion, which writeGifStream writes as 87a unless extensions or a
// comment raise it to 89a.
void Picture::NewImage() {
    Data = std::make_shared<TGIFData>();
    Frames.clear();
    FrameIndex = -1;
    BackgroundColor = clNone;
    RepeatCount = 1;
    Looping = false;
    Version = kNoVersion;
}

// Only exact powers of two pass: 2 gives 1 and 256 gives 8, while 0, 12 or 512 raise
// kWrongColorCount.
int BitsFromColorCount(int count) {
    for (int bits = 1; bits <= 8; ++bits) {
        if (count == 1 << bits) return bits;
    }
    throw Error(kWrongColorCount);
}

// Count is clamped to 0..kMaxColors so that a bad count cannot read past Colors; with duplicate
// entries the lowest index wins.
int FindColorIndex(const GifColorTable& table, TColor colour) {
    if (colour == clNone) return -1;
    const int count = std::clamp(table.Count, 0, kMaxColors);
    for (int index = 0; index < count; ++index) {
        if (table.color(index) == colour) return index;
    }
    return -1;
}

namespace {

// The bytes being read; reading past the end gives what there is.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool atEnd() const { return at_ >= bytes_.size(); }
    std::size_t left() const { return bytes_.size() - at_; }
    // At the end it returns 0 without moving, which introducer and subBlocks take as a stop.
    std::uint8_t byte() { return atEnd() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
    // Up to `count` bytes.
    std::string_view take(std::size_t count) {
        // substr clamps the count to what is left and at_ advances only by what was taken, so at_
        // never passes the end.
        const std::string_view part = bytes_.substr(at_, count);
        at_ += part.size();
        return part;
    }
    // Exactly `count` bytes, or the stream read error.
    std::string_view takeStrictly(std::size_t count) {
        // The check comes before taking, so a failed call consumes nothing.
        if (left() < count) throw ReadError();
        return take(count);
    }
    // Reads a little-endian 16-bit value at offset at; part must hold at + 2 bytes.
    std::uint32_t u16(std::string_view part, std::size_t at) const {
        return static_cast<std::uint8_t>(part[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(part[at + 1])) << 8;
    }
    // The next block introducer, past any zero bytes; 0 at the end.
    std::uint8_t introducer() {
        // Zero bytes between blocks, such as stray terminators, are skipped here.
        while (!atEnd()) {
            const std::uint8_t value = byte();
            if (value != 0) return value;
        }
        return 0;
    }
    // Data sub-blocks up to a zero count or the end, one string each, none empty.
    std::vector<std::string> subBlocks() {
        // Both a zero count and a count at the end read an empty block and stop the loop; for
        // example 03 'a' 'b' 'c' 00 gives one block "abc" and leaves the reader past the 00.
        std::vector<std::string> blocks;
        while (!atEnd()) {
            const std::uint8_t count = byte();
            const std::string_view block = take(count);
            // A block cut off by the end keeps what there is of it.
            if (block.empty()) break;
            blocks.emplace_back(block);
        }
        return blocks;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // Only ASCII letters fold and the lengths must match, so "gif" matches "GIF" but a signature
    // cut short by the end does not.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

void readColorTable(Reader& in, GifColorTable& table, int bits, bool strictly) {
    // Count is 2^bits even when fewer bytes follow: 3 bits make 8 entries and 24 bytes. A lenient
    // read copies what is there and leaves the rest of Colors as it was.
    table.Count = 1 << bits;
    const std::size_t size = static_cast<std::size_t>(table.Count) * 3;
    const std::string_view bytes = strictly ? in.takeStrictly(size) : in.take(size);
    std::copy(bytes.begin(), bytes.end(), table.Colors.begin());
}

// An extension block after "!", walked by its sub-block sizes: a graphic control block whose
// first sub-block is not 4 bytes, or an application block whose first is not 11, is skipped
// whole, since reading it at the fixed sizes would put the rest of the file out of step.
std::optional<TExtension> readExtension(Reader& in) {
    // An "!" as the last byte means the label itself is missing.
    if (in.atEnd()) throw ReadError();
    const std::uint8_t label = in.byte();
    TExtension extension;
    switch (label) {
    case kGraphicControlLabel: {
        extension.ExtType = GraphicControl;
        const std::vector<std::string> blocks = in.subBlocks();
        if (blocks.empty() || blocks.front().size() != kGraphicControlBlockSize) return std::nullopt;
        // ExtRec becomes the size byte, the block's bytes and a zero byte. The writer appends it
        // verbatim, so that zero ends the block.
        extension.ExtRec = static_cast<char>(kGraphicControlBlockSize) + blocks.front() + '\0';
        return extension;
    }
    case kCommentLabel:
        extension.ExtType = Comment;
        extension.Data = in.subBlocks();
        return extension;
    case kPlainTextLabel: {
        extension.ExtType = PlainText;
        std::vector<std::string> blocks = in.subBlocks();
        if (!blocks.empty()) {
            // The first sub-block, behind its size byte, is the fixed part; the remaining
            // sub-blocks are the text.
            extension.ExtRec = static_cast<char>(blocks.front().size()) + blocks.front();
            blocks.erase(blocks.begin());
        }
        extension.Data = std::move(blocks);
        return extension;
    }
    case kApplicationLabel: {
        extension.ExtType = Application;
        std::vector<std::string> blocks = in.subBlocks();
        if (blocks.empty() || blocks.front().size() != kApplicationBlockSize) return std::nullopt;
        // The size byte comes first; readLoopExtension skips it to compare the identifier.
        extension.ExtRec = static_cast<char>(kApplicationBlockSize) + blocks.front();
        blocks.erase(blocks.begin());
        extension.Data = std::move(blocks);
        return extension;
    }
    default: {
        char text[64];
        // An unknown label raises Error naming it; readGifStream does not catch it, so the frames
        // read before it stay in the picture.
        std::snprintf(text, sizeof text, kUnrecognizedExtension, label);
        throw Error(text);
    }
    }
}

void readLoopExtension(Picture& picture, const TExtension& extension) {
    // Only the first data sub-block counts. It must have kLoopSubBlockSize bytes or more and start
    // with kLoopSubBlockId, followed by a little-endian count: bytes 05 00 give 5. The count is
    // capped at kMaxRepeatCount, and a count of 0 still sets Looping.
    if (!extension.Data || extension.Data->empty()) return;
    const std::string_view identifier = std::string_view(extension.ExtRec).substr(1);
    if (identifier != kNetscapeLoop && identifier != kAnimExtsLoop) return;
    const std::string& block = extension.Data->front();
    if (block.size() < kLoopSubBlockSize || static_cast<std::uint8_t>(block[0]) != kLoopSubBlockId) return;
    const int count = static_cast<std::uint8_t>(block[1]) | static_cast<std::uint8_t>(block[2]) << 8;
    picture.Looping = true;
    picture.RepeatCount = static_cast<std::uint16_t>(std::min(count, kMaxRepeatCount));
}

void readImage(Reader& in, Picture& picture, Frame& frame) {
    // The descriptor after the "," holds left, top, width and height as 16-bit little-endian
    // values, then the packed byte at offset 8.
    const std::string_view descriptor = in.takeStrictly(kImageDescriptorSize);
    const int left = static_cast<int>(in.u16(descriptor, 0));
    const int top = static_cast<int>(in.u16(descriptor, 2));
    int width = static_cast<int>(in.u16(descriptor, 4));
    int height = static_cast<int>(in.u16(descriptor, 6));
    const auto packed = static_cast<std::uint8_t>(descriptor[8]);
    TGIFItem& item = *frame.Image;
    frame.Interlaced = (packed & kInterlaceFlag) != 0;
    if (packed & kColorTableFlag) {
        item.BitsPerPixel = static_cast<std::uint8_t>((packed & kColorBitsMask) + 1);
        frame.LocalColors = true;
        // A local table cut off by the end is a read error, unlike the global one.
        readColorTable(in, item.ColorMap, item.BitsPerPixel, true);
    } else {
        frame.LocalColors = false;
        // Cleared here; once the data is read it becomes a copy of the global table.
        item.ColorMap = GifColorTable{};
    }
    // A zero width or height falls back to the logical screen's.
    if (width == 0) width = picture.ScreenWidth;
    if (height == 0) height = picture.ScreenHeight;
    // Refused before its data is read or anything is allocated for its pixels.
    if (static_cast<std::int64_t>(width) * height > rtf::kMaxPicturePixels) throw Error(kTooLarge);

    std::string data;
    // The first byte is the LZW code-size byte, stored as it is.
    if (!in.atEnd()) data.push_back(static_cast<char>(in.byte()));
    bool terminated = false;
    while (!in.atEnd()) {
        const std::uint8_t count = in.byte();
        // A count larger than what remains marks the frame damaged and drops the partial block, so
        // only whole sub-blocks are kept. For example, a count of 200 with 50 bytes left consumes
        // those 50 bytes and keeps none.
        if (count > in.left()) {
            frame.Corrupted = true;
            in.take(in.left());
            break;
        }
        // The count is stored before its bytes, so data keeps the file's layout: code size, then
        // count and bytes repeatedly, then 0.
        data.push_back(static_cast<char>(count));
        if (count == 0) {
            terminated = true;
            break;
        }
        data.append(in.take(count));
    }
    // Data cut off before its terminator is damage too: the rest of the frame is missing.
    if (!terminated) frame.Corrupted = true;
    item.ImageData = std::move(data);
    frame.Left = left;
    frame.Top = top;
    item.Width = width;
    item.Height = height;
    item.PackedFields = packed;
    if (!frame.LocalColors) item.ColorMap = picture.Data->ColorMap;

    // Control blocks apply in order: a later one overwrites transparency and disposal, while the
    // delay keeps the largest seen. A delay of 5 hundredths becomes 50 ms. A transparent index at
    // or past Count leaves TransparentColor unchanged.
    frame.AnimateInterval = 0;
    for (const TExtension& extension : frame.Extensions) {
        if (extension.ExtType != GraphicControl) continue;
        const auto gcePacked = static_cast<std::uint8_t>(extension.ExtRec[kGcePackedAt]);
        if (gcePacked & kTransparentFlag) {
            const auto index = static_cast<std::uint8_t>(extension.ExtRec[kGceTransparentAt]);
            if (index < item.ColorMap.Count) frame.TransparentColor = item.ColorMap.color(index);
        } else {
            frame.TransparentColor = clNone;
        }
        const std::uint32_t delay = in.u16(extension.ExtRec, kGceDelayAt);
        frame.AnimateInterval = std::max(delay * 10, frame.AnimateInterval);
        frame.DisposalMethod = static_cast<std::uint8_t>((gcePacked & kDisposalMask) >> kDisposalShift);
    }
}

}  // namespace

void readGifStream(Picture& picture, std::string_view bytes) {
    // The picture is reset first, so after an exception it holds only what was read before it.
    picture.NewImage();
    Reader in(bytes);
    // Empty input gives an empty picture and no error.
    if (!bytes.empty()) {
        // These takes are lenient: a cut-off signature or version fails the comparison and raises
        // kUnknownVersion.
        const std::string_view signature = in.take(kSignatureSize);
        const std::string_view version = in.take(kVersionSize);
        if (!sameIgnoringCase(signature, kSignature)) throw Error(kUnknownVersion);
        if (sameIgnoringCase(version, kVersion87a)) picture.Version = kGif87a;
        else if (sameIgnoringCase(version, kVersion89a)) picture.Version = kGif89a;
        else throw Error(kUnknownVersion);

        // A file cut inside its screen descriptor is damaged, not an empty picture.
        const std::string_view screen = in.takeStrictly(kScreenDescriptorSize);
        picture.ScreenWidth = static_cast<int>(in.u16(screen, 0));
        picture.ScreenHeight = static_cast<int>(in.u16(screen, 2));
        const auto packed = static_cast<std::uint8_t>(screen[4]);
        const auto background = static_cast<std::uint8_t>(screen[5]);
        TGIFData& data = *picture.Data;
        data.AspectRatio = static_cast<std::uint8_t>(screen[6]);
        // The size field v gives v + 1 bits, so 2^(v + 1) entries.
        data.BitsPerPixel = static_cast<std::uint8_t>((packed & kColorBitsMask) + 1);
        data.ColorResBits = static_cast<std::uint8_t>(((packed & kColorResMask) >> kColorResShift) + 1);
        if (packed & kColorTableFlag) {
            readColorTable(in, data.ColorMap, data.BitsPerPixel, false);
            // A background index outside the table leaves BackgroundColor as clNone.
            if (background < data.ColorMap.Count) picture.BackgroundColor = data.ColorMap.color(background);
        }

        std::uint8_t introducer = in.introducer();
        // Each pass gathers a run of extensions, then expects an image. A 0 from the end or a
        // trailer stops the read, and so does an introducer that is the last byte.
        while (introducer != 0 && introducer != kTrailer && !in.atEnd()) {
            std::vector<TExtension> run;
            while (introducer == kExtensionIntroducer) {
                std::optional<TExtension> extension = readExtension(in);
                if (extension) {
                    switch (extension->ExtType) {
                    case GraphicControl:
                    // Control and comment blocks wait for the next image, and application blocks
                    // act on the picture at once. A plain-text block drops the run gathered before
                    // it, so that run is not given to the next image.
                    case Comment: run.push_back(std::move(*extension)); break;
                    case Application: readLoopExtension(picture, *extension); break;
                    case PlainText: run.clear(); break;
                    }
                }
                // An extension ending the stream is turned into the trailer, so both loops end.
                introducer = in.atEnd() ? kTrailer : in.introducer();
            }
            if (introducer == kImageIntroducer) {
                std::unique_ptr<Frame> frame = picture.createFrame();
                // The frame starts with the global table's depth; readImage replaces it when the
                // frame has its own table.
                if (data.ColorMap.Count > 0) frame->Image->BitsPerPixel = static_cast<std::uint8_t>(BitsFromColorCount(data.ColorMap.Count));
                // The run moves into the frame; the writer emits it again in front of that frame's
                // image.
                frame->Extensions = std::move(run);
                readImage(in, picture, *frame);
                picture.Frames.push_back(std::move(frame));
                introducer = in.atEnd() ? kTrailer : in.introducer();
                // Anything else after an image becomes 0, ending the read without an error.
                if (introducer != kExtensionIntroducer && introducer != kImageIntroducer && introducer != kTrailer) introducer = 0;
            } else if (data.Comment.empty() && !run.empty()) {
                for (const TExtension& extension : run) {
                    if (extension.ExtType != Comment || !extension.Data) continue;
                    if (!data.Comment.empty()) data.Comment.emplace_back("\r\n\r\n");
                    data.Comment.insert(data.Comment.end(), extension.Data->begin(), extension.Data->end());
                }
            } else if (introducer != 0 && introducer != kTrailer) {
                // Any other introducer, or a second comment run, has nothing to attach it to and
                // counts as a damaged stream.
                throw ReadError();
            }
        }
    }
    // The first frame becomes current; with no frames the index stays -1.
    if (!picture.Frames.empty()) picture.FrameIndex = 0;
}

void UpdateScreenSize(Picture& picture) {
    // The screen grows to the furthest right and bottom edges: a frame at Left 10 that is 20 wide
    // and one at 0 that is 25 wide give 30. No frames give 0 x 0.
    int width = 0;
    int height = 0;
    for (const auto& frame : picture.Frames) {
        width = std::max(width, frame->frameWidth() + frame->Left);
        height = std::max(height, frame->frameHeight() + frame->Top);
    }
    picture.ScreenWidth = width;
    picture.ScreenHeight = height;
}

void UpdateControlExtension(Picture& picture, Frame& frame) {
    // Only the last graphic control block of the frame is updated; earlier ones are written again
    // unchanged.
    auto control = std::find_if(frame.Extensions.rbegin(), frame.Extensions.rend(),
                                [](const TExtension& extension) { return extension.ExtType == GraphicControl; });
    TExtension* extension = control == frame.Extensions.rend() ? nullptr : &*control;
    // A block is created only when some setting differs from its default, so a plain frame gets
    // none.
    if (!extension && (frame.AnimateInterval != 0 || frame.TransparentColor != clNone || frame.DisposalMethod != 0)) {
        TExtension created;
        created.ExtType = GraphicControl;
        created.ExtRec = std::string(kGraphicControlRecSize, '\0');
        created.ExtRec[kGceSizeAt] = static_cast<char>(kGraphicControlBlockSize);
        frame.Extensions.push_back(std::move(created));
        extension = &frame.Extensions.back();
    }
    if (extension) {
        std::string& rec = extension->ExtRec;
        // The resize lengthens a short record. The last byte is forced to zero because the writer
        // appends ExtRec verbatim and that byte ends the block.
        rec.resize(kGraphicControlRecSize, '\0');
        rec[kGceSizeAt] = static_cast<char>(kGraphicControlBlockSize);
        rec[kGraphicControlRecSize - 1] = '\0';
        // Milliseconds become hundredths, truncated: 125 ms gives 12. The value is capped at
        // 0xFFFF to fit the field.
        const std::uint32_t delay = std::min<std::uint32_t>(frame.AnimateInterval / 10, 0xFFFF);
        rec[kGceDelayAt] = static_cast<char>(delay & 0xFF);
        rec[kGceDelayAt + 1] = static_cast<char>(delay >> 8);
        auto packed = static_cast<std::uint8_t>(rec[kGcePackedAt]);
        const GifColorTable& table = frame.Image->ColorMap;
        const auto kept = static_cast<std::uint8_t>(rec[kGceTransparentAt]);
        // An index read from the file stays while its entry still holds the colour: the first
        // entry of that colour may be another one, which would then be made transparent.
        int index = -1;
        if (frame.TransparentColor != clNone && kept < table.Count && table.color(kept) == frame.TransparentColor) index = kept;
        else index = FindColorIndex(table, frame.TransparentColor);
        if (index >= 0) {
            rec[kGceTransparentAt] = static_cast<char>(index);
            packed |= kTransparentFlag;
        } else {
            packed &= static_cast<std::uint8_t>(~kTransparentFlag);
        }
        // Disposal goes into its own bit field; the other packed bits stay as they were.
        packed = static_cast<std::uint8_t>((packed & ~kDisposalMask) | ((frame.DisposalMethod << kDisposalShift) & kDisposalMask));
        rec[kGcePackedAt] = static_cast<char>(packed);
    }
    // Comments without data are dropped here, so the writer emits no empty comment block.
    std::erase_if(frame.Extensions, [](const TExtension& extension) {
        return extension.ExtType == Comment && (!extension.Data || extension.Data->empty());
    });
    // Extensions only exist from 89a on.
    if (!frame.Extensions.empty()) picture.Version = kGif89a;
}

namespace {

void putSize(std::string& out, int value) {
    // Width, height and offsets must fit 0..kMaxDimension and are written as 16-bit little-endian
    // values.
    if (value < 0 || value > kMaxDimension) throw Error(kTooLarge);
    littleendian::appendU16(out, static_cast<std::uint32_t>(value));
}

// Each string one sub-block of its first 255 bytes; empty strings skipped; then the terminator.
void putSubBlocks(std::string& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        const std::size_t size = std::min<std::size_t>(line.size(), kMaxSubBlock);
        out.push_back(static_cast<char>(size));
        out.append(line, 0, size);
    }
    // The terminator is always written, so a list without non-empty strings gives a single zero
    // byte.
    out.push_back('\0');
}

void putColorTable(std::string& out, const GifColorTable& table, int entries) {
    // Writes entries times 3 bytes of Colors; the writer passes Count, or 2^bits for a local
    // table.
    out.append(reinterpret_cast<const char*>(table.Colors.data()), static_cast<std::size_t>(entries) * 3);
}

// The frame's data as stored, ending with a terminator: data cut off in a damaged file keeps
// its whole sub-blocks and gets the terminator the file lost, so that the trailer after it
// is not read as a sub-block.
void putImageData(std::string& out, std::string_view data) {
    // Empty data becomes a code-size byte of kMinCodeSize followed by a terminator.
    if (data.empty()) {
        out.push_back(static_cast<char>(kMinCodeSize));
        out.push_back('\0');
        return;
    }
    // Index 0 is the code-size byte, and the walk follows the counts. [2, 3, a, b, c, 0] is copied
    // whole at the zero. [2, 3, a, b, c, 5, x] stops at the 5, which is past the end, and writes
    // the first five bytes plus a 0.
    std::size_t at = 1;
    while (at < data.size()) {
        const auto count = static_cast<std::uint8_t>(data[at]);
        if (count == 0) {
            out.append(data.substr(0, at + 1));
            return;
        }
        if (count > data.size() - at - 1) break;
        at += 1 + count;
    }
    out.append(data.substr(0, at));
    out.push_back('\0');
}

// Gives the fewest bits from 1 to 8 whose power of two holds count: 5 gives 3, while 0 or 1 give 1
// and 300 gives 8.
int tableBits(int count) {
    int bits = 1;
    while ((1 << bits) < count && bits < 8) ++bits;
    return bits;
}

}  // namespace

std::string writeGifStream(Picture& picture, bool withLength) {
    // These checks run before anything is written, but frames before one without data have already
    // had their control blocks updated.
    if (picture.Frames.empty()) throw Error(kNoData);
    for (const auto& frame : picture.Frames) {
        if (!frame->Image->ImageData || frame->Image->ImageData->empty()) throw Error(kNoData);
        UpdateControlExtension(picture, *frame);
    }
    const TGIFData& data = *picture.Data;
    if (!data.Comment.empty()) picture.Version = kGif89a;

    std::string out;
    // Four placeholder bytes hold the length, which is filled in once the rest is written.
    if (withLength) out.append(4, '\0');
    out.append(kSignature);
    // A picture never given a version is written as the plain one, so that the file is readable.
    out.append(picture.Version == kGif89a ? kVersion89a : kVersion87a);

    // The screen size is recomputed from the frames, replacing the stored one.
    UpdateScreenSize(picture);
    putSize(out, picture.ScreenWidth);
    putSize(out, picture.ScreenHeight);
    if (data.ColorMap.Count > 0) {
        const int bits = BitsFromColorCount(data.ColorMap.Count);
        // The packed byte carries the table flag, with both colour resolution and size set to bits
        // - 1: 256 entries give 7 in each field.
        out.push_back(static_cast<char>(kColorTableFlag | (bits - 1) << kColorResShift | (bits - 1)));
        const int background = FindColorIndex(data.ColorMap, picture.BackgroundColor);
        // A background colour not in the table writes index 0.
        out.push_back(static_cast<char>(std::max(background, 0)));
    } else {
        // Without a global table, the packed byte and the background index are both zero.
        out.append(2, '\0');
    }
    out.push_back(static_cast<char>(data.AspectRatio));
    if (data.ColorMap.Count > 0) putColorTable(out, data.ColorMap, data.ColorMap.Count);

    // A single frame gets no loop block even when Looping is set.
    if (picture.Looping && picture.Frames.size() > 1) {
        out.push_back(static_cast<char>(kExtensionIntroducer));
        out.push_back(static_cast<char>(kApplicationLabel));
        out.push_back(static_cast<char>(kApplicationBlockSize));
        out.append(kNetscapeLoop);
        out.push_back(static_cast<char>(kLoopSubBlockSize));
        out.push_back(static_cast<char>(kLoopSubBlockId));
        littleendian::appendU16(out, picture.RepeatCount);
        out.push_back('\0');
    }

    for (const auto& frame : picture.Frames) {
        for (const TExtension& extension : frame->Extensions) {
            out.push_back(static_cast<char>(kExtensionIntroducer));
            static constexpr std::array<std::uint8_t, 4> kLabels = {kGraphicControlLabel, kPlainTextLabel, kApplicationLabel, kCommentLabel};
            // The low two bits of ExtType pick both the label and the way the body is written.
            out.push_back(static_cast<char>(kLabels[extension.ExtType & 3]));
            switch (extension.ExtType & 3) {
            // A control block's ExtRec already carries its size byte and terminator.
            case GraphicControl: out.append(extension.ExtRec); break;
            case PlainText:
            case Application:
                // The fixed part, with its size byte, comes before the data sub-blocks.
                out.append(extension.ExtRec);
                putSubBlocks(out, extension.Data ? *extension.Data : std::vector<std::string>{});
                break;
            case Comment: putSubBlocks(out, extension.Data ? *extension.Data : std::vector<std::string>{}); break;
            }
        }
        TGIFItem& item = *frame->Image;
        out.push_back(static_cast<char>(kImageIntroducer));
        putSize(out, frame->Left);
        putSize(out, frame->Top);
        putSize(out, frame->frameWidth());
        putSize(out, frame->frameHeight());
        // Without a local table the size bits stay zero, and the frame uses the global table.
        std::uint8_t packed = 0;
        if (frame->LocalColors) {
            const int bits = tableBits(item.ColorMap.Count);
            // BitsPerPixel is updated on the shared item. The table is written at 2^bits entries,
            // so a Count of 5 writes 8 entries, the last three taken from Colors as stored.
            item.BitsPerPixel = static_cast<std::uint8_t>(bits);
            packed = static_cast<std::uint8_t>(kColorTableFlag | (bits - 1));
        }
        if (frame->Interlaced) packed |= kInterlaceFlag;
        out.push_back(static_cast<char>(packed));
        if (frame->LocalColors) putColorTable(out, item.ColorMap, 1 << item.BitsPerPixel);
        putImageData(out, *item.ImageData);
    }
    // The picture comment comes after the last frame, just before the trailer.
    if (!data.Comment.empty()) {
        out.push_back(static_cast<char>(kExtensionIntroducer));
        out.push_back(static_cast<char>(kCommentLabel));
        putSubBlocks(out, data.Comment);
    }
    out.push_back(static_cast<char>(kTrailer));
    if (withLength) {
        // The length counts everything after the four bytes, trailer included: 1000 bytes in all
        // give 996, stored low byte first.
        const auto length = static_cast<std::uint32_t>(out.size() - 4);
        for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i) & 0xFF);
    }
    return out;
}

}  // namespace gif
