// Pictures as RTF carries them: DIBs, bitmaps inside metafiles, and rtftool's decoding of
// every kind against ImageMagick.

#include "HostileRtf.h"
#include "RtfTestSupport.h"

#include "support/TempFolder.h"

#include "bitmaps/Dib.h"
#include "bitmaps/LittleEndian.h"
#include "rtf/Metafile.h"

#include <gtest/gtest.h>

using namespace rtf;

namespace {

using littleendian::appendU16;
using littleendian::appendU32;

// Builds a 40-byte BITMAPINFOHEADER: size, width, height, one plane, bit count, compression, zero
// image size and resolutions, the palette length, and zero important colours. A negative height
// becomes its two's-complement bits, which a DIB reads as rows stored top-down.
std::string infoHeader(int width, int height, int bitCount, std::uint32_t compression = 0, std::uint32_t colorsUsed = 0) {
    std::string header;
    appendU32(header, 40);
    appendU32(header, static_cast<std::uint32_t>(width));
    appendU32(header, static_cast<std::uint32_t>(height));
    appendU16(header, 1);
    appendU16(header, static_cast<std::uint32_t>(bitCount));
    appendU32(header, compression);
    appendU32(header, 0);
    appendU32(header, 0);
    appendU32(header, 0);
    appendU32(header, colorsUsed);
    appendU32(header, 0);
    return header;
}

// Pixels come back as 32-bit values with the top byte full and red, green and blue below it, as
// the expected lists use.
const std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

TEST(Dib, decodesEveryDepth) {
    struct Case {
        const char* name;
        std::string dib;
        std::vector<std::uint32_t> pixels;  // 2 x 2, top row first
    };
    // Palette entries are blue, green, red and a zero byte each.
    const std::string palette2("\x00\x00\xff\x00\xff\xff\xff\x00", 8);  // red, white
    // Rows are padded to four bytes: two 24-bit pixels take 6 bytes plus 2 of padding, and the
    // first stored row, red and green, is the lower row when bottom-up. In 5-5-5, 0x7c00, 0x03e0
    // and 0x001f are full red, green and blue; compression 3 puts three masks after the header. In
    // RLE8, 02 01 draws two palette-1 pixels, 00 00 ends the line, 01 00 and 01 01 draw red then
    // white, and 00 01 ends the picture.
    const Case cases[] = {
        {"24 bits, bottom-up",
         infoHeader(2, 2, 24) + std::string("\x00\x00\xff\x00\xff\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00", 16),
         {kWhite, kBlue, kRed, kGreen}},
        {"24 bits, top-down", infoHeader(2, -2, 24) + std::string("\x00\x00\xff\x00\xff\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00", 16),
         {kRed, kGreen, kWhite, kBlue}},
        {"1 bit", infoHeader(2, 2, 1) + palette2 + std::string("\x80\x00\x00\x00\x40\x00\x00\x00", 8), {kRed, kWhite, kWhite, kRed}},
        {"4 bits", infoHeader(2, 2, 4, 0, 2) + palette2 + std::string("\x10\x00\x00\x00\x01\x00\x00\x00", 8), {kRed, kWhite, kWhite, kRed}},
        {"8 bits", infoHeader(2, 2, 8, 0, 2) + palette2 + std::string("\x01\x00\x00\x00\x00\x01\x00\x00", 8), {kRed, kWhite, kWhite, kRed}},
        {"16 bits 5-5-5", infoHeader(2, 2, 16) + std::string("\x00\x7c\xe0\x03\x1f\x00\x00\x00", 8), {kBlue, kBlack, kRed, kGreen}},
        {"32 bits with masks",
         infoHeader(2, 2, 32, 3) + std::string("\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00", 12) +
             std::string("\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 16),
         {kBlue, kWhite, kRed, kGreen}},
        {"RLE8", infoHeader(2, 2, 8, 1, 2) + palette2 + std::string("\x02\x01\x00\x00\x01\x00\x01\x01\x00\x01", 10), {kRed, kWhite, kWhite, kWhite}},
    };
    // Each case must decode to a 2 x 2 bitmap with the listed pixels, top row first, whichever row
    // order was stored.
    for (const Case& c : cases) {
        const auto bitmap = decodeDib(c.dib);
        ASSERT_TRUE(bitmap) << c.name;
        EXPECT_EQ(bitmap->width, 2) << c.name;
        EXPECT_EQ(bitmap->height, 2) << c.name;
        EXPECT_EQ(bitmap->pixels, c.pixels) << c.name;
    }
}

TEST(Dib, refusesBadHeadersAndShortData) {
    const std::string rows("\x00\x00\xff\x00\xff\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00", 16);
    EXPECT_FALSE(decodeDib(""));
    // A header with no rows after it is refused, as is a pixel area one byte short.
    EXPECT_FALSE(decodeDib(infoHeader(2, 2, 24)));
    EXPECT_FALSE(decodeDib(infoHeader(2, 2, 24) + rows.substr(0, 15))) << "short rows";
    // Zero width, 100000 x 100000 pixels (ten billion, over the decoder's cap), bit count 7 and
    // compression 4 are each refused even with full rows after them.
    EXPECT_FALSE(decodeDib(infoHeader(0, 2, 24) + rows));
    EXPECT_FALSE(decodeDib(infoHeader(100000, 100000, 24) + rows)) << "too many pixels";
    EXPECT_FALSE(decodeDib(infoHeader(2, 2, 7) + rows));
    EXPECT_FALSE(decodeDib(infoHeader(2, 2, 8, 4) + rows)) << "a JPEG inside a DIB is not decoded here";
    // A 12-byte core header: width and height as 16-bit values 2 and 2, one plane, 24 bits; every
    // cut prefix must give neither a pixel count nor a bitmap, while the whole header alone gives
    // dibPixels 2 x 2 = 4.
    const std::string coreHeader("\x0c\x00\x00\x00\x02\x00\x02\x00\x01\x00\x18\x00", 12);
    for (std::size_t cut = 0; cut < coreHeader.size(); ++cut) {
        EXPECT_FALSE(dibPixels(coreHeader.substr(0, cut))) << "a core header cut to " << cut << " bytes";
        EXPECT_FALSE(decodeDib(coreHeader.substr(0, cut))) << "a core header cut to " << cut << " bytes";
    }
    EXPECT_EQ(dibPixels(coreHeader), 4);
    // 200 palette entries need 800 bytes, more than the 16 bytes of rows, so the palette runs past
    // the data.
    EXPECT_FALSE(decodeDib(infoHeader(2, 2, 8, 0, 200) + rows)) << "a palette past the data";
}

// A bitmap file's pixels start where its file header says, after a gap or none; an offset
// inside the headers or past the end is no bitmap.
TEST(Dib, aBitmapFilesPixelsStartAtItsOffset) {
    const std::string palette2("\x00\x00\xff\x00\xff\xff\xff\x00", 8);  // red, white
    const std::string info = infoHeader(2, 1, 8, 0, 2) + palette2;
    const std::string row("\x01\x00\x00\x00", 4);  // white, red
    // Builds a bitmap file: "BM", the total size, four reserved zero bytes and the pixel offset,
    // then the headers, the gap and one row.
    auto file = [&](std::uint32_t offset, const std::string& gap) {
        std::string bytes = "BM";
        appendU32(bytes, static_cast<std::uint32_t>(14 + info.size() + gap.size() + row.size()));
        appendU32(bytes, 0);
        appendU32(bytes, offset);
        return bytes + info + gap + row;
    };
    // Where the pixels start with no gap: 14 bytes of file header, 40 of info header and 8 of
    // palette, 62 in all.
    const std::uint32_t packed = static_cast<std::uint32_t>(14 + info.size());
    struct Case {
        const char* name;
        std::string file;
        bool valid;
    };
    // Offset 0 is taken as right after the headers; 60 falls inside the palette, and 162 is past
    // the gapless file's 66 bytes.
    const Case cases[] = {
        {"no gap", file(packed, ""), true},
        {"a gap before the pixels", file(packed + 6, std::string(6, '\x01')), true},
        {"offset 0: right after the headers", file(0, ""), true},
        {"offset inside the palette", file(packed - 2, ""), false},
        {"offset past the end", file(packed + 100, ""), false},
        {"not a bitmap", "GIF89a" + info + row, false},
        {"a file header alone", file(packed, "").substr(0, 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dib = dibOfBitmapFile(c.file);
        ASSERT_EQ(dib.has_value(), c.valid);
        if (!c.valid) continue;
        const auto bitmap = decodeDib(*dib);
        ASSERT_TRUE(bitmap);
        // Each accepted file must reach the same single row from its offset: palette 1, then
        // palette 0.
        EXPECT_EQ(bitmap->pixels, (std::vector<std::uint32_t>{kWhite, kRed}));
    }
}

// Runs that pass the row's end are cut there, escapes that move past the picture end it, and
// positions never wrap, however many runs there are.
TEST(Dib, runLengthStaysInsideTheRowAndThePicture) {
    const std::string palette2("\x00\x00\xff\x00\xff\xff\xff\x00", 8);  // red, white
    std::string manyRuns;
    // 8.5 million runs of 255 pixels are 2,167,500,000 pixels, more than INT_MAX, yet every run
    // must stop at the end of the first row.
    for (int run = 0; run < 8'500'000; ++run) manyRuns.append("\xff\x01", 2);  // 2.2 G pixels of one row
    // Pixels never drawn stay black. 05 01 asks for five white pixels in a row of two, so two are
    // drawn; 00 03 is a literal of three, padded to even length by 00; RLE4 07 01 alternates
    // palette 0 and 1 nibble by nibble; 00 02 ff ff moves 255 right and 255 up, past the picture,
    // which ends decoding before 02 01 can draw.
    const struct {
        const char* name;
        std::string dib;
        std::vector<std::uint32_t> pixels;  // 2 x 2, top row first
    } cases[] = {
        {"a run past the row", infoHeader(2, 2, 8, 1, 2) + palette2 + std::string("\x05\x01\x00\x00\x01\x00\x00\x01", 8),
         {kRed, kBlack, kWhite, kWhite}},
        {"8.5 M runs of 255 pixels", infoHeader(2, 2, 8, 1, 2) + palette2 + manyRuns, {kBlack, kBlack, kWhite, kWhite}},
        {"a literal past the row", infoHeader(2, 2, 8, 1, 2) + palette2 + std::string("\x00\x03\x01\x00\x01\x00\x00\x01", 8),
         {kBlack, kBlack, kWhite, kRed}},
        {"RLE4 past the row", infoHeader(2, 2, 4, 2, 2) + palette2 + std::string("\x07\x01\x00\x00\x03\x10\x00\x01", 8),
         {kWhite, kRed, kRed, kWhite}},
        {"a move past the picture", infoHeader(2, 2, 8, 1, 2) + palette2 + std::string("\x00\x02\xff\xff\x02\x01\x00\x01", 8),
         {kBlack, kBlack, kBlack, kBlack}},
    };
    for (const auto& c : cases) {
        const auto bitmap = decodeDib(c.dib);
        ASSERT_TRUE(bitmap) << c.name;
        EXPECT_EQ(bitmap->pixels, c.pixels) << c.name;
    }
}

// Wraps a DIB in a Windows metafile: a 22-byte placeable header (its key and 18 zero bytes), an
// 18-byte header of type 1, header length 9 words and version 0x300, one record holding the DIB
// after 22 zero bytes of parameters, and an end record of three words.
std::string windowsMetafile(const std::string& dib) {
    std::string placeable;
    appendU32(placeable, 0x9AC6CDD7);
    placeable.append(18, '\0');
    std::string header;
    appendU16(header, 1);
    appendU16(header, 9);
    appendU16(header, 0x300);
    header.append(12, '\0');
    std::string record;
    // Record sizes count 16-bit words: 4 bytes of size, 2 of function, 22 of parameters and the
    // DIB, rounded up; an odd DIB gets one pad byte below to match.
    const std::size_t words = (6 + 22 + dib.size() + 1) / 2;
    appendU32(record, static_cast<std::uint32_t>(words));
    appendU16(record, 0x0F43);
    record.append(22, '\0');
    record.append(dib);
    if (record.size() % 2) record.push_back('\0');
    std::string end;
    appendU32(end, 3);
    appendU16(end, 0);
    return placeable + header + record + end;
}

// Wraps a DIB in an enhanced metafile: a 16-byte header record, one record of type 81 whose fields
// put the 40-byte info header at its offset 80 and the pixels at offset 120, where 8 bytes of type
// and size, 40 zeros, four fields and 16 zeros do place them, then a 20-byte end record.
std::string enhancedMetafile(const std::string& dib) {
    std::string header;
    appendU32(header, 1);
    appendU32(header, 16);
    header.append(8, '\0');
    std::string record;
    appendU32(record, 81);
    appendU32(record, static_cast<std::uint32_t>(80 + dib.size()));
    record.append(40, '\0');
    appendU32(record, 80);
    appendU32(record, 40);
    appendU32(record, 120);
    appendU32(record, static_cast<std::uint32_t>(dib.size() - 40));
    record.append(16, '\0');
    record.append(dib);
    std::string end;
    appendU32(end, 14);
    appendU32(end, 20);
    end.append(12, '\0');
    return header + record + end;
}

TEST(Metafile, findsTheBitmapItHolds) {
    const std::string dib = infoHeader(2, 2, 24) + std::string("\x00\x00\xff\x00\xff\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00", 16);
    EXPECT_EQ(dibOfWindowsMetafile(windowsMetafile(dib)), dib);
    // Dropping the first 22 bytes leaves a metafile without its placeable header, which must still
    // be read.
    EXPECT_EQ(dibOfWindowsMetafile(windowsMetafile(dib).substr(22)), dib) << "without the placeable header";
    EXPECT_EQ(dibOfEnhancedMetafile(enhancedMetafile(dib)), dib);
    // The two headers take 40 bytes, so 60 cuts the record; a failure is the empty string, and 50
    // bytes likewise end inside the enhanced record.
    EXPECT_EQ(dibOfWindowsMetafile(windowsMetafile(dib).substr(0, 60)), "") << "a cut record";
    EXPECT_EQ(dibOfEnhancedMetafile(enhancedMetafile(dib).substr(0, 50)), "");
}

// Lower-case hex, high nibble first, as RTF picture data is written.
std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char byte : bytes) {
        out.push_back(kDigits[static_cast<unsigned char>(byte) >> 4]);
        // byte & 15 keeps the low nibble even when char is signed and the byte negative.
        out.push_back(kDigits[byte & 15]);
    }
    return out;
}

// How often `part` stands in `text`.
int occurrences(std::string_view text, std::string_view part) {
    int count = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(RtfToolPictures, decodesEveryKindAsImageMagickDoes) {
    if (!haveCommand("convert")) GTEST_SKIP() << "ImageMagick (convert) is not installed";
    TempFolder folder;
    int code = 0;
    // ImageMagick draws a 5 x 3 picture of one colour with two differing points, and from it a
    // JPEG, that JPEG decoded back to PNG, and 24-bit and palette BMP files.
    runCommand("cd '" + folder.path() +
                   "' && convert -size 5x3 xc:'#204080' -fill '#ff8000' -draw 'point 1,1' -fill '#00ff00' -draw 'point 4,2' in.png"
                   " && convert in.png -quality 85 in.jpg && convert in.jpg jpg.png"
                   " && convert in.png -type truecolor BMP3:in24.bmp && convert in.png -type palette BMP3:in8.bmp",
               &code);
    ASSERT_EQ(code, 0);
    const std::optional<std::string> pngFile = folder.read("in.png"), jpegFile = folder.read("in.jpg"),
                                     bmp24File = folder.read("in24.bmp"), bmp8File = folder.read("in8.bmp");
    ASSERT_TRUE(pngFile && jpegFile && bmp24File && bmp8File) << "ImageMagick wrote every input picture";
    const std::string png = *pngFile;
    const std::string jpeg = *jpegFile;
    // Dropping a BMP's 14-byte file header leaves its DIB.
    const std::string dib24 = bmp24File->substr(14);
    const std::string dib8 = bmp8File->substr(14);
    // Six pictures in order: PNG, JPEG, a 24-bit DIB, a metafile holding the palette DIB, an
    // enhanced metafile inside an object's result, and a Mac picture; the checks below expect
    // outputs picture1 to picture6 in that same order.
    const std::string rtf = "{\\rtf1 {\\pict\\pngblip " + hex(png) + "}{\\pict\\jpegblip " + hex(jpeg) + "}{\\pict\\dibitmap0 " + hex(dib24) +
                            "}{\\pict\\wmetafile8 " + hex(windowsMetafile(dib8)) + "}{\\object{\\result{\\pict\\emfblip " + hex(enhancedMetafile(dib24)) +
                            "}}}{\\pict\\macpict 00}}";
    folder.write("in.rtf", rtf);
    runCommand("'" + rtftest::binFolder() + "/rtftool' pictures '" + folder.file("in.rtf") + "' '" + folder.path() + "'", &code);
    EXPECT_EQ(code, 1) << "the Mac picture cannot be decoded";
    const std::string expected = rtftest::pixelsOf(folder.file("in.png"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(rtftest::pixelsOf(folder.file("picture1.png")), expected);
    // JPEG is lossy, so its output is compared with ImageMagick's own decoding of the same JPEG
    // rather than with the PNG.
    EXPECT_EQ(rtftest::pixelsOf(folder.file("picture2.png")), rtftest::pixelsOf(folder.file("jpg.png")));
    EXPECT_EQ(rtftest::pixelsOf(folder.file("picture3.png")), expected);
    EXPECT_EQ(rtftest::pixelsOf(folder.file("picture4.png")), expected);
    EXPECT_EQ(rtftest::pixelsOf(folder.file("picture5.png")), expected);
    // The Mac picture gives no file, only the exit code 1 checked above.
    EXPECT_FALSE(folder.read("picture6.png"));
}

// rtftool pictures on pictures it cannot show: an error for each, and no file for it.
TEST(RtfToolPictures, aPictureThatCannotBeWrittenIsAnErrorWithoutAFile) {
    TempFolder folder;
    // A run-length DIB 67108864 pixels wide and one high, beside a 2 x 2 one that decodes.
    const std::string wide = "{\\rtf1 {\\pict\\dibitmap0 " + hostilertf::runLengthDibHex(67108864, 1) + "}}";
    const std::string fine = "{\\rtf1 {\\pict\\dibitmap0 " + hostilertf::runLengthDibHex(2, 2) + "}}";
    folder.write("wide.rtf", wide);
    folder.write("fine.rtf", fine);
    int code = 0;
    runCommand("'" + rtftest::binFolder() + "/rtftool' pictures '" + folder.file("wide.rtf") + "' '" + folder.path() + "'", &code);
    EXPECT_EQ(code, 1) << "a size the pixel cap lets through but Qt cannot allocate";
    EXPECT_FALSE(folder.read("picture1.png"));
    // A folder that does not exist and a path inside a file are both output targets rtftool must
    // refuse.
    for (const std::string target : {"missing/", "fine.rtf/"}) {
        runCommand("'" + rtftest::binFolder() + "/rtftool' pictures '" + folder.file("fine.rtf") + "' '" + folder.file(target) + "'", &code);
        EXPECT_EQ(code, 1) << target;
    }
    std::vector<std::string> names;
    for (const auto& [name, bytes] : folder.snapshot()) names.push_back(name);
    // Only the two inputs remain in the folder, so no failing run left a picture or any other file
    // behind.
    EXPECT_EQ(names, (std::vector<std::string>{"fine.rtf", "wide.rtf"}));
}

// Twenty headers of 8192 x 8192 pixels in 43 KB: four decode, the rest are reported and stay as
// data that a save writes back unchanged; all within 1 GB of address space.
TEST(RtfToolPictures, aDocumentDecodesAtMostItsPixelBudget) {
    if (!haveCommand("prlimit")) GTEST_SKIP() << "prlimit is not installed";
    TempFolder folder;
    // Each group declares 8192 x 8192 pixels, 67,108,864 of them, carried by short run-length
    // data.
    const std::string group = "{\\pict\\dibitmap0\\picw8192\\pich8192 " + hostilertf::runLengthDibHex(8192, 8192) + "}";
    folder.write("in.rtf", "{\\rtf1 " + hostilertf::repeated(group, 20) + "}");
    int code = 0;
    // prlimit caps rtftool's address space at 1 << 30 bytes; 2>&1 >/dev/null, in that order, sends
    // stderr into the captured output and drops stdout.
    const std::string errors = runCommand("prlimit --as=" + std::to_string(1LL << 30) + " '" + rtftest::binFolder() + "/rtftool' pictures '" +
                                              folder.file("in.rtf") + "' '" + folder.path() + "' 2>&1 >/dev/null",
                                          &code);
    EXPECT_EQ(code, 1);
    // Twenty pictures less the four that decode leaves sixteen reported as left as data.
    EXPECT_EQ(occurrences(errors, "left as data"), 16) << errors;
    for (int number = 1; number <= 20; ++number) {
        EXPECT_EQ(folder.read("picture" + std::to_string(number) + ".png").has_value(), number <= 4) << number;
    }
    // identify -ping reads the size without decoding the pixels, so this check stays light.
    EXPECT_EQ(runCommand("identify -ping -format '%wx%h' '" + folder.file("picture4.png") + "'"), "8192x8192");
    runCommand("'" + rtftest::binFolder() + "/rtftool' resave '" + folder.file("in.rtf") + "' '" + folder.file("out.rtf") + "'", &code);
    EXPECT_EQ(code, 0);
    const std::optional<std::string> saved = folder.read("out.rtf");
    ASSERT_TRUE(saved) << "rtftool resave wrote no file";
    // Every group, decoded or not, must be written back byte for byte, so the saved RTF holds the
    // whole group text twenty times.
    EXPECT_EQ(occurrences(*saved, group), 20);
}

}  // namespace
