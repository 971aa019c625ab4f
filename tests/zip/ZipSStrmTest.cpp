/*
 * Checks TS_BufferStream, a buffer over another TStream, and TLFNFileStream on the Linux file
 * system. Two TMemoryStream subclasses help: LimitedStream accepts writes only up to a byte limit,
 * as a full disk would, and CountingStream counts Seek calls, while OnBufferFilled counts refills.
 * The tests pin down when pending writes reach the underlying stream, which error a refused write
 * raises, and how seeks and put-back bytes interact with the buffer. A seeded random run then
 * checks that the buffered stream ends with the same bytes as a plain vector.
 */
#include "zip/ZipErrors.h"
#include "zip/ZipLib.h"
#include "zip/ZipSStrm.h"

#include "support/TempFolder.h"

#include "zip/ExpectError.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Takes only the first `limit` bytes written to it, as a full disk would.
class LimitedStream : public TMemoryStream {
public:
    explicit LimitedStream(std::int64_t limit) : limit_(limit) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        // The room left before the limit, never negative, so a write starting past the limit takes
        // nothing and returns 0.
        const std::int64_t room = std::max<std::int64_t>(0, limit_ - Position());
        return TMemoryStream::Write(buffer, std::min(count, room));
    }

private:
    std::int64_t limit_;
};

TEST(BufferStream, readPastTheEndReturnsWhatIsThere) {
    TMemoryStream file(bytesOf("12345"));
    TS_BufferStream stream(&file);
    char out[10];
    // Read returns the count it got, 5 of 10, and then 0 at the end, with no error.
    EXPECT_EQ(stream.Read(out, 10), 5);
    EXPECT_EQ(std::string(out, 5), "12345");
    EXPECT_EQ(stream.Read(out, 10), 0);
}

TEST(BufferStream, seekToAnotherPlaceWritesPendingBytesFirst) {
    TMemoryStream file;
    TS_BufferStream stream(&file);
    stream.WriteBuffer("abc", 3);
    // The writes wait in the buffer; the file is still empty.
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(stream.Seek(3, soFromBeginning), 3);  // the same place: nothing written yet
    EXPECT_EQ(file.Size(), 0);
    // A seek to another place writes the 3 pending bytes first.
    EXPECT_EQ(stream.Seek(0, soFromBeginning), 0);
    EXPECT_EQ(file.bytes(), bytesOf("abc"));
}

TEST(BufferStream, seekFromTheEndTakesTheDistanceEitherSign) {
    TMemoryStream file(std::vector<std::uint8_t>(100, 'x'));
    TS_BufferStream stream(&file);
    // Either sign means 10 before the end: 100 - 10 = 90.
    EXPECT_EQ(stream.Seek(10, soFromEnd), 90);
    EXPECT_EQ(stream.Seek(-10, soFromEnd), 90);
}

TEST(BufferStream, seekFromTheEndCountsPendingBytes) {
    TMemoryStream file(std::vector<std::uint8_t>(10, 'x'));
    TS_BufferStream stream(&file);
    stream.Seek(0, soFromEnd);
    stream.WriteBuffer("12345", 5);
    // Size counts bytes still in the buffer: 10 in the file plus 5 pending.
    EXPECT_EQ(stream.Size(), 15);
}

TEST(BufferStream, unknownOriginRaisesWithTheOrigin) {
    TMemoryStream file;
    TS_BufferStream stream(&file);
    // An origin other than the three known ones raises, with the number in the message.
    expectError<EStreamError>([&] { stream.Seek(0, 3); }, "Invalid seek origin (3)");
}

TEST(BufferStream, destructionWritesPendingBytes) {
    TMemoryStream file;
    {
        TS_BufferStream stream(&file);
        stream.WriteBuffer("pending", 7);
    }
    // The destructor wrote the pending bytes into the file.
    EXPECT_EQ(file.bytes(), bytesOf("pending"));
}

TEST(BufferStream, putBackGivesTheByteToTheNextRead) {
    TMemoryStream file(bytesOf("xyz"));
    TS_BufferStream stream(&file);
    // Nothing has been read yet, so there is no byte to put back.
    EXPECT_THROW(stream.PutBackChar('q'), EStreamError);
    char c = 0;
    stream.ReadBuffer(&c, 1);
    stream.PutBackChar('q');
    stream.ReadBuffer(&c, 1);
    EXPECT_EQ(c, 'q');
    stream.ReadBuffer(&c, 1);
    // The put-back byte took the place of the "x" that was read; reading then goes on with "y".
    EXPECT_EQ(c, 'y');
}

TEST(BufferStream, smallReadsFillTheBufferOnce) {
    TMemoryStream file(std::vector<std::uint8_t>(20000, 7));
    TS_BufferStream stream(&file);
    int fills = 0;
    stream.OnBufferFilled = [&fills](TS_BufferStream&) { ++fills; };
    std::uint8_t b;
    for (int i = 0; i < 8192; ++i) stream.ReadBuffer(&b, 1);
    // 8192 single-byte reads are served by one fill; the next read needs a second.
    EXPECT_EQ(fills, 1);
    stream.ReadBuffer(&b, 1);
    EXPECT_EQ(fills, 2);
}

TEST(BufferStream, refusedWriteRaises) {
    LimitedStream file(10000);
    TS_BufferStream stream(&file);
    const std::vector<std::uint8_t> data(20000, 1);
    // The sink takes only 10000 of the 20000 bytes, and the short write raises EWriteError.
    EXPECT_THROW(stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size())), EWriteError);
}

TEST(BufferStream, refusedFlushOnSeekRaisesSeekError) {
    LimitedStream file(2);
    TS_BufferStream stream(&file);
    stream.WriteBuffer("abcdef", 6);
    // When the flush a seek needs is refused, the error is EStreamError "Seek error", not
    // EWriteError.
    expectError<EStreamError>([&] { stream.Seek(0, soFromBeginning); }, "Seek error");
}

TEST(BufferStream, refusedFlushRaisesFromFlush) {
    LimitedStream file(2);
    TS_BufferStream stream(&file);
    stream.WriteBuffer("abcdef", 6);
    // An explicit Flush reports the same refusal as EWriteError.
    EXPECT_THROW(stream.Flush(), EWriteError);
}

TEST(BufferStream, seekWithinTheBytesReadReadsNothingAgain) {
    std::vector<std::uint8_t> data(20000);
    // Values i % 251 make neighbouring bytes differ, so a read from the wrong offset is caught.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 251);
    TMemoryStream file(data);
    TS_BufferStream stream(&file);
    int fills = 0;
    stream.OnBufferFilled = [&fills](TS_BufferStream&) { ++fills; };
    std::uint8_t b = 0;
    // Every target, forward and back, lies in the first 8192 bytes, so all of them are served from
    // the one fill.
    for (const std::int64_t at : {0, 100, 7, 8191, 0, 4000}) {
        EXPECT_EQ(stream.Seek(at, soFromBeginning), at);
        stream.ReadBuffer(&b, 1);
        EXPECT_EQ(b, data[static_cast<std::size_t>(at)]) << at;
    }
    EXPECT_EQ(fills, 1);
    // 9000 lies beyond the buffered bytes and needs a second fill.
    stream.Seek(9000, soFromBeginning);
    stream.ReadBuffer(&b, 1);
    EXPECT_EQ(b, data[9000]);
    EXPECT_EQ(fills, 2);
}

TEST(BufferStream, seekBackOverAPutBackByteReadsTheStreamAgain) {
    TMemoryStream file(bytesOf("xyz"));
    TS_BufferStream stream(&file);
    char two[2];
    stream.ReadBuffer(two, 2);
    stream.PutBackChar('q');
    // Seeking drops the put-back byte and reads the stream again, so the original "x" comes back
    // rather than "q".
    stream.Seek(0, soFromBeginning);
    char three[3];
    stream.ReadBuffer(three, 3);
    EXPECT_EQ(std::string(three, 3), "xyz");
}

// Counts how often it is asked where it stands.
class CountingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    std::int64_t Seek(std::int64_t offset, int origin) override {
        ++seeks;
        return TMemoryStream::Seek(offset, origin);
    }
    int seeks = 0;
};

TEST(BufferStream, readsAndPositionsDoNotAskTheUnderlyingStream) {
    CountingStream file(std::vector<std::uint8_t>(50000, 1));
    TS_BufferStream stream(&file);
    std::vector<std::uint8_t> piece(3000);
    for (int i = 0; i < 10; ++i) {
        stream.ReadBuffer(piece.data(), static_cast<std::int64_t>(piece.size()));
        EXPECT_EQ(stream.Position(), (i + 1) * 3000);
    }
    // The buffer keeps the position itself; the only Seek on the file is the one that asked where
    // it stood at the start.
    EXPECT_EQ(file.seeks, 1);  // where it stood at the start
}

// A long random sequence of reads, writes and seeks behaves like a plain array.
TEST(BufferStream, randomOperationsEqualAnInMemoryModel) {
    // A fixed seed makes every run the same.
    std::mt19937 random(20261212);
    TMemoryStream file;
    TS_BufferStream stream(&file);
    std::vector<std::uint8_t> model;
    std::int64_t position = 0;
    const auto pick = [&random](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(pick(0, 2));
        // Lengths are either short (0 to 40) or up to 12000, larger than the 8192 bytes one fill
        // holds, so both kinds of transfer are covered.
        const std::int64_t length = pick(0, 1) ? pick(0, 40) : pick(0, 12000);
        if (op == 0) {
            std::vector<std::uint8_t> got(static_cast<std::size_t>(length));
            const std::int64_t n = stream.Read(got.data(), length);
            // The expected count is the request cut to what lies past the position, or 0 when the
            // position is at or beyond the end.
            const std::int64_t expected =
                std::max<std::int64_t>(0, std::min<std::int64_t>(length, static_cast<std::int64_t>(model.size()) - position));
            ASSERT_EQ(n, expected) << "step " << step;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + position)) << "step " << step;
            position += n;
        } else if (op == 1) {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
            for (auto& b : data) b = static_cast<std::uint8_t>(pick(0, 255));
            ASSERT_EQ(stream.Write(data.data(), length), length);
            // A write past the end grows the model as it grows the stream.
            if (position + length > static_cast<std::int64_t>(model.size()))
                model.resize(static_cast<std::size_t>(position + length));
            std::copy(data.begin(), data.end(), model.begin() + position);
            position += length;
        } else {
            const std::int64_t size = static_cast<std::int64_t>(model.size());
            const int origin = static_cast<int>(pick(0, 2));
            // Targets stay within 0 and the current size.
            std::int64_t target = pick(0, size);
            std::int64_t offset = target;
            if (origin == soFromCurrent) offset = target - position;
            // From the end, either sign of the distance reaches the same target, so the sign is
            // chosen at random.
            if (origin == soFromEnd) offset = (pick(0, 1) ? 1 : -1) * (size - target);
            ASSERT_EQ(stream.Seek(offset, origin), target) << "step " << step;
            position = target;
        }
        ASSERT_EQ(stream.Position(), position) << "step " << step;
    }
    // Pending bytes reach the file only after Flush; then the whole file must equal the model.
    stream.Flush();
    EXPECT_EQ(file.bytes(), model);
}

TEST(FileStream, writesAndReadsAFile) {
    TempFolder folder;
    const std::string name = folder.file("data.bin");
    {
        TLFNFileStream out(linuxFileSystem(), name, FileMode::Create);
        out.WriteBuffer("hello file", 10);
    }
    TLFNFileStream in(linuxFileSystem(), name, FileMode::OpenRead);
    char text[10];
    in.ReadBuffer(text, 10);
    EXPECT_EQ(std::string(text, 10), "hello file");
    // ReadBuffer, unlike Read, raises EReadError when the bytes asked for are not there.
    EXPECT_THROW(in.ReadBuffer(text, 1), EReadError);
}

TEST(FileStream, fullDeviceRaisesOnFlush) {
    // /dev/full can be opened, but every write to it fails with no space left; the test is skipped
    // where it does not exist.
    if (!linuxFileSystem().fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TLFNFileStream out(linuxFileSystem(), "/dev/full", FileMode::OpenReadWrite);
    out.WriteBuffer("lost", 4);
    // WriteBuffer keeps the 4 bytes buffered, so the failure shows up only on Flush, as
    // EWriteError.
    EXPECT_THROW(out.Flush(), EWriteError);
}

TEST(FileStream, missingFileRaisesOpenError) {
    TempFolder folder;
    // Opening a missing file for reading raises EFOpenError from the constructor.
    EXPECT_THROW(TLFNFileStream(linuxFileSystem(), folder.file("none"), FileMode::OpenRead), EFOpenError);
}

}  // namespace
