// The GIF reader and writer on crafted files: what is kept, dropped, tolerated and refused,
// and the exact bytes written.

#include "GifTestSupport.h"

#include "gif/FrameCodec.h"
#include "gif/GifError.h"

#include <gtest/gtest.h>

using giftest::GifBytes;
using giftest::packCodes;

namespace {

// Two pixels, indices 1 and 0, for a 2-bit table.
const std::string kTwoPixels = packCodes(2, {{4, 3}, {1, 3}, {0, 3}, {5, 3}});

// Reads into a fresh picture and lets any exception through, so a reading error fails the calling
// test.
std::unique_ptr<gif::Picture> read(std::string_view bytes) {
    auto picture = std::make_unique<gif::Picture>();
    gif::readGifStream(*picture, bytes);
    return picture;
}

// Returns the exception's what() text, or "no error" when reading succeeds, so a stream that is
// wrongly accepted shows up as a readable mismatch.
std::string errorOf(std::string_view bytes) {
    gif::Picture picture;
    try {
        gif::readGifStream(picture, bytes);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

// An empty input is not an error: reading leaves no frames, FrameIndex at -1 and the version
// unset.
TEST(GifFileTest, emptyInputGivesAnEmptyPicture) {
    const auto picture = read("");
    EXPECT_TRUE(picture->Frames.empty());
    EXPECT_EQ(picture->FrameIndex, -1);
    EXPECT_EQ(picture->Version, gif::kNoVersion);
}

TEST(GifFileTest, signatureAndVersionIgnoreCase) {
    // Swapping the first three bytes for "gif" and writing the version as "89A" checks that
    // neither the signature nor the version letter is case-sensitive.
    EXPECT_EQ(read("gif" + GifBytes("89A", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes().substr(3))->Version, gif::kGif89a);
    EXPECT_EQ(read(GifBytes("87a", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes())->Version, gif::kGif87a);
}

TEST(GifFileTest, refusedFiles) {
    const std::string good = GifBytes("89a", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes();
    // The header and screen descriptor take 13 bytes, and the grey table entries 0 to 3 hold no
    // comma, so this finds the image separator at offset 25. imageAt + 5 then cuts the 10-byte
    // image descriptor in half.
    const std::size_t imageAt = good.find(',', 13);
    // Each case pairs a stream with the exact what() text that reading must throw. The local table
    // case declares a 4-entry table with flag byte 0x81 but supplies only 2 of its 12 bytes. The
    // 65535 by 65535 case relies on a zero-size frame taking the screen size.
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"not a GIF", "PNG89a" + good.substr(6), gif::kUnknownVersion},
        {"version 90a", "GIF90a" + good.substr(6), gif::kUnknownVersion},
        {"too short for a signature", "GIF8", gif::kUnknownVersion},
        {"unknown extension", GifBytes("89a", 2, 1, 2).raw("\x21\x7F\x00").image(0, 0, 2, 1, kTwoPixels).trailer().bytes(),
         "Unrecognized extension block: 7f"},
        {"unknown block at the start", GifBytes("89a", 2, 1, 2).raw("X;").bytes(), gif::kStreamReadError},
        {"screen descriptor cut short", good.substr(0, 12), gif::kStreamReadError},
        {"image descriptor cut short", good.substr(0, imageAt + 5), gif::kStreamReadError},
        {"local table cut short", GifBytes("89a", 2, 1, 0).raw(",").raw(std::string(8, '\0')).raw("\x81\x01\x02").bytes(), gif::kStreamReadError},
        {"more pixels than a picture may have", GifBytes("89a", 65535, 65535, 2).image(0, 0, 0, 0, kTwoPixels).trailer().bytes(), gif::kTooLarge},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.bytes), c.error) << c.name;
}

TEST(GifFileTest, toleratedDamageKeepsTheFrames) {
    // Two frames with no trailer, so the stream ends with the second frame's data 02 02 0C 0A 00.
    const std::string two = GifBytes("89a", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).image(0, 0, 2, 1, kTwoPixels).bytes();
    // An unknown byte after an image ends the reading quietly.
    const auto unknownAfter = read(two + "Z");
    EXPECT_EQ(unknownAfter->Frames.size(), 2u);
    EXPECT_FALSE(unknownAfter->Frames[1]->Corrupted);
    // A last sub-block reaching past the end: the frame is kept, marked, without the partial block.
    const auto cut = read(two.substr(0, two.size() - 2));
    ASSERT_EQ(cut->Frames.size(), 2u);
    EXPECT_TRUE(cut->Frames[1]->Corrupted);
    // Dropping 2 bytes leaves the count 2 with only 0x0C after it, so that partial block is
    // dropped and the frame keeps just the code-size byte.
    EXPECT_EQ(*cut->Frames[1]->Image->ImageData, "\x02");
    // No terminator and no trailer.
    const auto unterminated = read(two.substr(0, two.size() - 1));
    EXPECT_TRUE(unterminated->Frames[1]->Corrupted);
    EXPECT_EQ(giftest::ourFrames(two.substr(0, two.size() - 1))[1].pixels, (std::vector<std::uint8_t>{1, 0}));
}

// Reads every prefix of the stream, from empty to whole, and decodes whatever frames came out.
// Only gif::Error and gif::ReadError are allowed, so any other exception or a crash fails the
// test.
TEST(GifFileTest, everyTruncationReadsOrFailsCleanly) {
    const std::string gifBytes = GifBytes("89a", 40, 30, 2).control(5, 1).image(0, 0, 40, 30, packCodes(2, {{4, 3}, {3, 3}, {6, 3}})).trailer().bytes();
    for (std::size_t size = 0; size <= gifBytes.size(); ++size) {
        gif::Picture picture;
        try {
            gif::readGifStream(picture, gifBytes.substr(0, size));
            for (auto& each : picture.Frames) gif::DecodeFrameToDib(*each);
        } catch (const gif::Error&) {
        } catch (const gif::ReadError&) {
        }
    }
}

// The comment before the image goes to that frame's Extensions. The comments after the last image
// join the picture comment, each sub-block as one line, with "\r\n\r\n" between blocks.
TEST(GifFileTest, commentsGoWhereTheyStand) {
    const auto picture = read(GifBytes("89a", 2, 1, 2)
                                          .comment({"before"})
                                          .image(0, 0, 2, 1, kTwoPixels)
                                          .comment({"one", "two"})
                                          .comment({"three"})
                                          .trailer()
                                          .bytes());
    ASSERT_EQ(picture->Frames.size(), 1u);
    ASSERT_EQ(picture->Frames[0]->Extensions.size(), 1u);
    EXPECT_EQ(*picture->Frames[0]->Extensions[0].Data, std::vector<std::string>{"before"});
    EXPECT_EQ(picture->Data->Comment, (std::vector<std::string>{"one", "two", "\r\n\r\n", "three"}));
}

// Delays are in hundredths, so 7 gives 70 ms, and transparency is the table colour at the given
// index; index 9 lies past the 4-entry table and gives clNone. With two control blocks the larger
// delay wins while the later block's lack of transparency is kept. 65535 becomes 655350 ms, past
// 16 bits.
TEST(GifFileTest, controlBlocksGiveDelayTransparencyAndDisposal) {
    const std::vector<std::uint32_t> colours = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    const struct {
        const char* name;
        std::string bytes;
        std::uint32_t interval;
        gif::TColor transparent;
        int disposal;
    } cases[] = {
        {"delay, transparency, disposal", GifBytes("89a", 2, 1, 2, colours).control(7, 2, 2).image(0, 0, 2, 1, kTwoPixels).bytes(), 70, 0x00FF00, 2},
        {"index past the table", GifBytes("89a", 2, 1, 2, colours).control(7, 9).image(0, 0, 2, 1, kTwoPixels).bytes(), 70, gif::clNone, 0},
        {"plain text drops the control block", GifBytes("89a", 2, 1, 2, colours).control(7, 2).plainText().image(0, 0, 2, 1, kTwoPixels).bytes(), 0, gif::clNone, 0},
        {"control block of size 5 skipped whole",
         GifBytes("89a", 2, 1, 2, colours).raw(std::string("\x21\xF9\x05\x01\x07\x00\x02\x00\x00", 9)).image(0, 0, 2, 1, kTwoPixels).bytes(), 0, gif::clNone, 0},
        {"largest delay of two", GifBytes("89a", 2, 1, 2, colours).control(9, 1).control(3).image(0, 0, 2, 1, kTwoPixels).bytes(), 90, gif::clNone, 0},
        {"delay past 16 bits of milliseconds", GifBytes("89a", 2, 1, 2, colours).control(65535).image(0, 0, 2, 1, kTwoPixels).bytes(), 655350, gif::clNone, 0},
    };
    for (const auto& c : cases) {
        const auto picture = read(c.bytes);
        ASSERT_EQ(picture->Frames.size(), 1u) << c.name;
        EXPECT_EQ(picture->Frames[0]->AnimateInterval, c.interval) << c.name;
        EXPECT_EQ(picture->Frames[0]->TransparentColor, c.transparent) << c.name;
        EXPECT_EQ(picture->Frames[0]->DisposalMethod, c.disposal) << c.name;
        // Whatever the control blocks say, the pixels must still decode to indices 1 and 0.
        EXPECT_EQ(giftest::ourFrames(c.bytes)[0].pixels, (std::vector<std::uint8_t>{1, 0})) << c.name;
        // giflib gets the bytes with a trailer appended, while our reader gets them without one.
        EXPECT_EQ(giftest::giflibFrames(c.bytes + ";"), giftest::ourFrames(c.bytes)) << c.name;
    }
}

// NETSCAPE2.0 and ANIMEXTS1.0 both set looping, and a count of 65535 is capped at 30000. Any other
// identifier leaves looping off with the count at 1. The last case has an 8-byte identifier block,
// which is skipped whole rather than read as NETSCAPE.
TEST(GifFileTest, loopExtension) {
    const struct {
        const char* name;
        std::string bytes;
        bool looping;
        int count;
    } cases[] = {
        {"netscape", GifBytes("89a", 2, 1, 2).loop(5).image(0, 0, 2, 1, kTwoPixels).bytes(), true, 5},
        {"capped", GifBytes("89a", 2, 1, 2).loop(65535).image(0, 0, 2, 1, kTwoPixels).bytes(), true, 30000},
        {"animexts", GifBytes("89a", 2, 1, 2).loop(0, "ANIMEXTS1.0").image(0, 0, 2, 1, kTwoPixels).bytes(), true, 0},
        {"other application", GifBytes("89a", 2, 1, 2).loop(5, "XMP DataXMP").image(0, 0, 2, 1, kTwoPixels).bytes(), false, 1},
        {"short identifier skipped whole",
         GifBytes("89a", 2, 1, 2).raw("\x21\xFF\x08NETSCAPE\x03\x01\x05").raw(std::string(2, '\0')).image(0, 0, 2, 1, kTwoPixels).bytes(), false, 1},
    };
    for (const auto& c : cases) {
        const auto picture = read(c.bytes);
        EXPECT_EQ(picture->Frames.size(), 1u) << c.name;
        EXPECT_EQ(picture->Looping, c.looping) << c.name;
        EXPECT_EQ(picture->RepeatCount, c.count) << c.name;
    }
}

// A frame of width and height 0 takes the screen size, 2 by 1. On a 0 by 0 screen the frame is
// still kept but decodes to no pixels.
TEST(GifFileTest, zeroSizeFrameTakesTheScreenSize) {
    const auto picture = read(GifBytes("89a", 2, 1, 2).image(0, 0, 0, 0, kTwoPixels).trailer().bytes());
    EXPECT_EQ(picture->Frames[0]->Image->Width, 2);
    EXPECT_EQ(picture->Frames[0]->Image->Height, 1);
    const auto empty = read(GifBytes("89a", 0, 0, 2).image(0, 0, 0, 0, kTwoPixels).trailer().bytes());
    EXPECT_EQ(giftest::ourFrames(GifBytes("89a", 0, 0, 2).image(0, 0, 0, 0, kTwoPixels).trailer().bytes())[0].pixels.size(), 0u);
    EXPECT_EQ(empty->Frames.size(), 1u);
}

// The second frame's data is resplit into 1-byte sub-blocks and carries a 2-entry local table.
// Equal output therefore shows that the writer reproduces each frame's sub-block layout, table,
// disposal, delays and comment position as they were read.
TEST(GifFileTest, loadAndSaveKeepsTheBytes) {
    const std::string bytes = GifBytes("89a", 2, 1, 2)
                                  .control(7, 2, 1)
                                  .comment({"kept"})
                                  .image(0, 0, 2, 1, kTwoPixels)
                                  .control(150)
                                  .image(0, 0, 2, 1, giftest::resplit(kTwoPixels, 1), 1)
                                  .trailer()
                                  .bytes();
    const auto picture = read(bytes);
    EXPECT_EQ(gif::writeGifStream(*picture, false), bytes);
}

TEST(GifFileTest, writtenBytes) {
    auto picture = read(GifBytes("87a", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
    const std::string plain = GifBytes("87a", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes();
    EXPECT_EQ(gif::writeGifStream(*picture, false), plain);
    // With true, the stream is prefixed by its length as 4 little-endian bytes. That is 13 header
    // bytes, 12 of table, 10 of descriptor, 5 of data and the trailer, 41 in all, which is 0x29.
    EXPECT_EQ(gif::writeGifStream(*picture, true), std::string("\x29\x00\x00\x00", 4) + plain);

    // An interval of 150 ms: a control block with delay 15, and "89a".
    picture->Frames[0]->AnimateInterval = 150;
    // A delay forces a control block, which 87a cannot hold, so the writer writes 89a.
    EXPECT_EQ(gif::writeGifStream(*picture, false), GifBytes("89a", 2, 1, 2).control(15).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
    // A transparent colour not in the table clears the flag; in it, the flag and its index.
    picture->Frames[0]->TransparentColor = 0x123456;
    EXPECT_EQ(gif::writeGifStream(*picture, false), GifBytes("89a", 2, 1, 2).control(15).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
    picture->Frames[0]->TransparentColor = 0x020202;
    // 0x020202 is entry 2 of the default grey table, so the flag is set with index 2.
    EXPECT_EQ(gif::writeGifStream(*picture, false), GifBytes("89a", 2, 1, 2).control(15, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
    // A picture comment of a 300-byte line: one 255-byte sub-block after the images.
    picture->Data->Comment = {std::string(300, 'c'), ""};
    // Only the first 255 characters of the long line are written, and the second, empty line adds
    // nothing to the expected bytes.
    EXPECT_EQ(gif::writeGifStream(*picture, false),
              GifBytes("89a", 2, 1, 2).control(15, 2).image(0, 0, 2, 1, kTwoPixels).comment({std::string(255, 'c')}).trailer().bytes());
}

// A single-frame picture writes no loop extension. With two frames, the count read as 65535 is
// written as its capped value 30000.
TEST(GifFileTest, repeatCountIsWrittenOnlyForSeveralFrames) {
    const auto one = read(GifBytes("89a", 2, 1, 2).loop(65535).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
    EXPECT_EQ(gif::writeGifStream(*one, false), GifBytes("89a", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
    const auto two = read(GifBytes("89a", 2, 1, 2).loop(65535).image(0, 0, 2, 1, kTwoPixels).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
    EXPECT_EQ(gif::writeGifStream(*two, false),
              GifBytes("89a", 2, 1, 2).loop(30000).image(0, 0, 2, 1, kTwoPixels).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
}

TEST(GifFileTest, transparentIndexStaysWhileItsEntryHoldsTheColour) {
    // Entries 1 and 3 are both white; the file makes 3 transparent.
    const std::vector<std::uint32_t> colours = {0x000000, 0xFFFFFF, 0x00FF00, 0xFFFFFF};
    const std::string bytes = GifBytes("89a", 2, 1, 2, colours).control(0, 3).image(0, 0, 2, 1, kTwoPixels).trailer().bytes();
    const auto picture = read(bytes);
    // Byte equality shows that the written index stays 3 rather than becoming the first matching
    // entry, 1.
    EXPECT_EQ(gif::writeGifStream(*picture, false), bytes);
}

// Cutting 2 bytes removes the terminator and trailer but leaves the whole sub-block, so writing
// the corrupted frame restores exactly the intact stream.
TEST(GifFileTest, damagedFrameIsWrittenWithATerminator) {
    const std::string whole = GifBytes("89a", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes();
    const auto picture = read(whole.substr(0, whole.size() - 2));
    ASSERT_TRUE(picture->Frames[0]->Corrupted);
    EXPECT_EQ(gif::writeGifStream(*picture, false), whole);
}

TEST(GifFileTest, writingRefusesWhatItCannotStore) {
    gif::Picture empty;
    // A picture with no frames cannot be written at all.
    EXPECT_THROW(gif::writeGifStream(empty, false), gif::Error);
    const auto picture = read(GifBytes("89a", 2, 1, 2).image(0, 0, 2, 1, kTwoPixels).trailer().bytes());
    // Left 65535 plus width 2 puts the frame's right edge past 65535, which the writer refuses
    // with kTooLarge.
    picture->Frames[0]->Left = 65535;
    try {
        gif::writeGifStream(*picture, false);
        ADD_FAILURE() << "a screen wider than 65535 was written";
    } catch (const gif::Error& error) {
        EXPECT_STREQ(error.what(), gif::kTooLarge);
    }
}

// Two frames are encoded from the same 4-bit BMP of 16 greys, entry i being i * 0x111111. The
// first frame fills the global table with all 16 entries and the second gets a local table. Both
// frames must decode the same in giflib and here.
TEST(GifFileTest, encodedFramesTakeTheGlobalTableFirst) {
    gif::Picture picture;
    std::vector<std::uint32_t> colours(16);
    for (std::size_t i = 0; i < 16; ++i) colours[i] = static_cast<std::uint32_t>(i * 0x111111);
    for (int frames = 0; frames < 2; ++frames) {
        picture.Frames.push_back(std::make_unique<gif::Frame>());
        gif::EncodeBmpStream(picture, *picture.Frames.back(), giftest::bmpOfIndices({4, 4, std::vector<std::uint8_t>(16, 5)}, 4, colours));
    }
    picture.Version = gif::kGif89a;
    EXPECT_FALSE(picture.Frames[0]->LocalColors);
    EXPECT_TRUE(picture.Frames[1]->LocalColors);
    EXPECT_EQ(picture.Data->ColorMap.Count, 16);
    EXPECT_EQ(picture.Data->ColorMap.color(5), 0x555555u);
    const std::string bytes = gif::writeGifStream(picture, false);
    EXPECT_EQ(giftest::giflibFrames(bytes), giftest::ourFrames(bytes));
    EXPECT_EQ(giftest::ourFrames(bytes)[1].pixels, std::vector<std::uint8_t>(16, 5));
}

TEST(GifFileTest, shortBmpPaletteLeavesTheRestBlack) {
    // bmpOfIndices writes the two colours into a larger palette. The stream is therefore cut to
    // its 54 header bytes plus two 4-byte entries, and the pixel offset in bytes 10 and 11 is set
    // to 62.
    std::string bmp = giftest::bmpOfIndices({2, 1, {0, 1}}, 8, {0xABCDEF, 0x123456});
    // Two palette entries only: the pixels follow at once.
    const std::string pixels = bmp.substr(bmp.size() - 4);
    bmp = bmp.substr(0, 54 + 8) + pixels;
    bmp[10] = 54 + 8;
    bmp[11] = 0;
    gif::Picture picture;
    gif::Frame frame;
    gif::EncodeBmpStream(picture, frame, bmp);
    // The frame's table still has 256 entries. The two given colours come back with their bytes
    // reversed, so 0xABCDEF reads as 0xEFCDAB, and the rest are 0.
    EXPECT_EQ(frame.Image->ColorMap.Count, 256);
    EXPECT_EQ(frame.Image->ColorMap.color(0), 0xEFCDABu);
    EXPECT_EQ(frame.Image->ColorMap.color(1), 0x563412u);
    EXPECT_EQ(frame.Image->ColorMap.color(2), 0u);
    EXPECT_EQ(giftest::indicesOfBmp(gif::DecodeFrameToDib(frame)).pixels, (std::vector<std::uint8_t>{0, 1}));
    // Two bytes are not a BMP, so encoding throws.
    EXPECT_THROW(gif::EncodeBmpStream(picture, frame, "BM"), gif::Error);
}
