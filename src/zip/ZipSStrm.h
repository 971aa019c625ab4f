#pragma once
// Byte streams of the ZIP library: the abstract stream, a stream over bytes in memory and
// the buffered stream through which all archive and file traffic goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream {
public:
    virtual ~TStream() = default;
    // The number of bytes moved; fewer than asked only at the end (read) or when the
    // medium refuses (write).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;

    std::int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }
    virtual std::int64_t Size();

    // Exact counts: a short read raises EReadError, a short write EWriteError.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    TMemoryStream(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// Buffers an underlying stream it does not own. The logical position is the underlying
// position plus the buffer offset: none when idle, the unread bytes (negative) when reading,
// the pending bytes when writing. A seek to a place within the bytes read keeps them.
class TS_BufferStream : public TStream {
public:
    static constexpr int DefaultBufSize = 8192;
    enum TBufferMode : std::uint8_t { bmIdle = 0, bmReading = 1, bmWriting = 2 };

    explicit TS_BufferStream(TStream* stream, int bufferSize = DefaultBufSize);
    // Writes what is pending; a failure here is lost, so writers call Flush() first.
    ~TS_BufferStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;

    virtual bool FillBuffer();
    virtual bool FlushBuffer();
    // The next read returns c first; raises EStreamError when no byte was read before.
    virtual void PutBackChar(std::uint8_t c);
    // Writes what is pending and raises EWriteError when the underlying stream refuses it.
    void Flush();

    TBufferMode Mode() const { return mode_; }
    std::function<void(TS_BufferStream&)> OnBufferFilled;
    std::function<void(TS_BufferStream&)> OnBufferFlushed;

protected:
    // Writes what is pending and hands the logical position back to Strm, so that Strm can be
    // moved directly; raises EWriteError when Strm refuses the pending bytes.
    void releaseUnderlying();
    // Tells where Strm was moved to after releaseUnderlying(), saving a question to Strm.
    void underlyingAt(std::int64_t position) { strmPosition_ = position; }
    virtual void AfterFillBuffer();
    virtual void AfterFlushBuffer();
    TStream* Strm;

private:
    static constexpr int NoPosition = -1;

    std::int64_t bufferOffset() const;
    // Strm's position, asked of Strm only when no transfer or seek of ours has told it.
    std::int64_t underlyingPosition();
    // Leaves reading or writing for the other direction at the same logical position.
    void leaveReading();

    // Left unfilled: only bytes read or written into it are handed out, and a large buffer the
    // system zeroes page by page costs a fault for each page a short pass never touches.
    std::unique_ptr<std::uint8_t[]> buffer_;
    int bufferSize_;
    int bufPtr_ = NoPosition;
    int bufEnd_;
    int unalteredFrom_ = 0;  // the read bytes from here on are still the stream's: none was put back
    TBufferMode mode_ = bmIdle;
    std::int64_t strmPosition_ = NoPosition;  // also while unknown after a call of Strm that raised
};
