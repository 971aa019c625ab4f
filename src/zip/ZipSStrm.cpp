/*
 * Implements the base stream's size and exact-count helpers, a growable stream over bytes in
 * memory, and a buffered stream over another stream. The buffered stream is idle, reading (the
 * buffer holds bytes fetched from Strm and bufPtr_ indexes the next one to hand out) or writing
 * (the buffer holds bytes not yet passed to Strm). It caches Strm's position in strmPosition_ and
 * sets it to NoPosition before each call into Strm, so a call that raises leaves it unknown and
 * underlyingPosition() asks Strm again. Changing direction goes through Flush() or leaveReading(),
 * which put Strm back at the logical position.
 */
#include "zip/ZipSStrm.h"

#include "zip/ZipConst.h"
#include "zip/ZipErrors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::int64_t TStream::Size() {
    // Learns the size by seeking to the end and then restores the position the stream had.
    const std::int64_t position = Seek(0, soFromCurrent);
    const std::int64_t size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    const std::int64_t size = Size();
    // A position at or past the end, which a seek may leave, reads nothing.
    if (count <= 0 || position_ >= size) return 0;
    const std::int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    // Writing beyond the end grows the vector, and resize zero-fills any gap left by a seek: with
    // size 4, position 10 and count 2, bytes 4..9 become 0 and the size becomes 12.
    const std::size_t end = static_cast<std::size_t>(position_ + count);
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, int origin) {
    std::int64_t target;
    switch (origin) {
    case soFromBeginning: target = offset; break;
    case soFromCurrent: target = position_ + offset; break;
    case soFromEnd: target = Size() + offset; break;
    default: throw EStreamError(formatMessage(zipstr::InvalidSeekOrigin, origin));
    }
    // Only a negative target is refused; a target past the end is kept.
    if (target < 0) throw EStreamError(zipstr::SeekError);
    position_ = target;
    return position_;
}

// bufEnd_ starts at the full size so that a first write has the whole buffer, and bufPtr_ starts
// at NoPosition, which marks an idle buffer.
TS_BufferStream::TS_BufferStream(TStream* stream, int bufferSize)
    : Strm(stream),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(bufferSize))),
      bufferSize_(bufferSize),
      bufEnd_(bufferSize) {}

TS_BufferStream::~TS_BufferStream() {
    if (mode_ != bmWriting) return;
    try {
        FlushBuffer();
    } catch (const std::exception&) {
        // Nothing can report from here; Flush() is the checked way.
    }
}

std::int64_t TS_BufferStream::bufferOffset() const {
    switch (mode_) {
    // Reading gives minus the unread bytes: with bufEnd_ 8192 and bufPtr_ 100, it is -8092,
    // because Strm is already 8092 bytes past the logical position.
    case bmReading: return bufPtr_ - bufEnd_;
    case bmWriting: return bufPtr_;
    case bmIdle: break;
    }
    return 0;
}

std::int64_t TS_BufferStream::underlyingPosition() {
    if (strmPosition_ == NoPosition) strmPosition_ = Strm->Position();
    return strmPosition_;
}

bool TS_BufferStream::FillBuffer() {
    const std::int64_t from = strmPosition_;
    strmPosition_ = NoPosition;  // unknown should the read raise
    const std::int64_t got = Strm->Read(buffer_.get(), bufferSize_);
    // The cached position advances by the bytes read, but only when it was known before the read.
    if (from != NoPosition) strmPosition_ = from + std::max<std::int64_t>(got, 0);
    bufPtr_ = unalteredFrom_ = 0;
    bufEnd_ = static_cast<int>(std::max<std::int64_t>(got, 0));
    // An empty read leaves the stream idle, so the next Read tries to fill again.
    mode_ = bufEnd_ > 0 ? bmReading : bmIdle;
    AfterFillBuffer();
    return bufEnd_ > 0;
}

bool TS_BufferStream::FlushBuffer() {
    // The buffer is emptied before the write, so that a write that raises leaves no bytes
    // behind to be written again.
    const int pending = bufPtr_ > 0 ? bufPtr_ : 0;
    bufPtr_ = 0;
    mode_ = bmIdle;
    const std::int64_t from = strmPosition_;
    strmPosition_ = NoPosition;  // unknown should the write raise
    const std::int64_t taken = pending > 0 ? Strm->Write(buffer_.get(), pending) : 0;
    if (from != NoPosition) strmPosition_ = from + std::max<std::int64_t>(taken, 0);
    AfterFlushBuffer();
    return taken == pending;
}

void TS_BufferStream::Flush() {
    if (mode_ == bmWriting && !FlushBuffer()) throw EWriteError("Stream write error");
}

void TS_BufferStream::AfterFillBuffer() {
    if (OnBufferFilled) OnBufferFilled(*this);
}

void TS_BufferStream::AfterFlushBuffer() {
    if (OnBufferFlushed) OnBufferFlushed(*this);
}

void TS_BufferStream::PutBackChar(std::uint8_t c) {
    if (bufPtr_ <= 0) throw EStreamError(zipstr::PutbackOverflow);
    buffer_[--bufPtr_] = c;
    // Bytes before the put-back slot no longer match Strm, so Seek must not reuse them: after
    // putting back at bufPtr_ 5, byte 4 holds c and unalteredFrom_ becomes 5.
    unalteredFrom_ = std::max(unalteredFrom_, bufPtr_ + 1);
}

void TS_BufferStream::leaveReading() {
    if (mode_ == bmReading) {
        // Strm is ahead by the unread bytes, so it is moved back to the logical position: with
        // strmPosition_ 8192, bufEnd_ 8192 and bufPtr_ 100, the target is 100.
        const std::int64_t target = underlyingPosition() + bufferOffset();
        strmPosition_ = NoPosition;
        strmPosition_ = Strm->Seek(target, soFromBeginning);
    }
    bufPtr_ = NoPosition;
    bufEnd_ = bufferSize_;
    mode_ = bmIdle;
}

void TS_BufferStream::releaseUnderlying() {
    Flush();
    leaveReading();
    strmPosition_ = NoPosition;
}

std::int64_t TS_BufferStream::Read(void* buffer, std::int64_t count) {
    Flush();
    // Only a reading buffer holds bytes to hand out; any other fills first.
    if (mode_ != bmReading) bufPtr_ = bufEnd_ = 0;
    if (count < 1) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        // When a fill brings nothing, the bytes copied so far are returned.
        if (bufPtr_ >= bufEnd_ && !FillBuffer()) break;
        const std::int64_t n = std::min<std::int64_t>(bufEnd_ - bufPtr_, count - done);
        std::memcpy(out + done, buffer_.get() + bufPtr_, static_cast<std::size_t>(n));
        bufPtr_ += static_cast<int>(n);
        done += n;
    }
    return done;
}

std::int64_t TS_BufferStream::Write(const void* buffer, std::int64_t count) {
    if (mode_ != bmWriting) leaveReading();
    if (bufPtr_ == NoPosition) bufPtr_ = 0;
    if (count < 1) return 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::int64_t done = 0, inBuffer = 0;
    while (done < count) {
        const std::int64_t n = std::min<std::int64_t>(bufEnd_ - bufPtr_, count - done);
        std::memcpy(buffer_.get() + bufPtr_, in + done, static_cast<std::size_t>(n));
        bufPtr_ += static_cast<int>(n);
        mode_ = bmWriting;
        done += n;
        inBuffer += n;
        if (bufPtr_ >= bufEnd_) {
            // The refused buffer's bytes are not counted, so the result holds only bytes from
            // earlier buffers.
            if (!FlushBuffer()) return done - inBuffer;
            inBuffer = 0;
        }
    }
    // A write that exactly filled and flushed the buffer leaves nothing pending, so the mode goes
    // back to idle.
    if (bufPtr_ == 0) mode_ = bmIdle;
    return done;
}

std::int64_t TS_BufferStream::Seek(std::int64_t offset, int origin) {
    if (origin < soFromBeginning || origin > soFromEnd)
        throw EStreamError(formatMessage(zipstr::InvalidSeekOrigin, origin));
    const std::int64_t current = underlyingPosition() + bufferOffset();
    std::int64_t target = 0;
    switch (origin) {
    case soFromBeginning: target = offset; break;
    case soFromCurrent: target = current + offset; break;
    case soFromEnd: {
        // Size() moves Strm to the end and back.
        const std::int64_t known = strmPosition_;
        strmPosition_ = NoPosition;
        const std::int64_t size = Strm->Size();
        strmPosition_ = known;
        // The offset's sign is ignored, and the end is the larger of Strm's size and the logical
        // position, since pending bytes can extend past Strm's end: with size 1000, current 1200
        // and offset 10 or -10, the target is 1190.
        target = std::max(current, size) - std::llabs(offset);
        break;
    }
    }
    if (target == current) return current;
    const std::int64_t bufferStart = strmPosition_ - bufEnd_;
    // A target within the unaltered read bytes only moves bufPtr_: with strmPosition_ 8192 and
    // bufEnd_ 8192, bufferStart is 0, and target 50 sets bufPtr_ to 50.
    if (mode_ == bmReading && target >= bufferStart + unalteredFrom_ && target <= strmPosition_) {
        bufPtr_ = static_cast<int>(target - bufferStart);
        return target;
    }
    // Pending bytes must reach Strm before it is moved, or they would land at the new place.
    if (mode_ == bmWriting && !FlushBuffer()) throw EStreamError(zipstr::SeekError);
    strmPosition_ = NoPosition;
    strmPosition_ = Strm->Seek(target, soFromBeginning);
    bufPtr_ = NoPosition;
    mode_ = bmIdle;
    return target;
}
