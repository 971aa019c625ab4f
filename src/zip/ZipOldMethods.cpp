/*
 * Gives the old-method results their texts, tells the old methods apart and sends each entry to
 * the decoder of its method. The sliding window's copy fills the window in runs and hands each
 * full window to the output through deliver, which starts the window again at zero. Once decoding
 * ends, finish hands over whatever part of the window is left.
 */
#include "zip/ZipOldMethods.h"

#include "zip/ZipConst.h"
#include "zip/ZipExplode.h"
#include "zip/ZipUnreduce.h"
#include "zip/ZipUnshrink.h"

#include <algorithm>

namespace zip {

const char* describe(OldMethodResult result) {
    switch (result) {
    case OldMethodResult::Ok: return "complete";
    case OldMethodResult::EndOfInput: return "compressed data end before the entry's bytes";
    case OldMethodResult::BadTreeDescription: return "tree lengths do not cover the tree";
    case OldMethodResult::OverSubscribedTree: return "over-subscribed tree";
    case OldMethodResult::InvalidCode: return "invalid code";
    case OldMethodResult::CodeBeforeString: return "first code is not a byte";
    case OldMethodResult::CodeTooWide: return "code width above 13 bits";
    case OldMethodResult::FreeCodeNotNext: return "unassigned code";
    case OldMethodResult::ChainTooLong: return "string loops or outgrows the stack";
    case OldMethodResult::TooManyFollowers: return "follower set above 32 bytes";
    case OldMethodResult::FollowerIndexOutOfRange: return "follower index past the set";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "unknown result";
}

bool isOldMethod(std::uint16_t method) {
    using namespace zipconst;
    return method == MethodShrunk || (method >= MethodReduced1 && method <= MethodReduced4) || method == MethodImploded;
}

OldMethodResult decodeOldMethod(InflateInput& input, InflateOutput& output, std::uint16_t method, std::uint16_t flags,
                                std::uint64_t compressedSize, std::uint64_t uncompressedSize) {
    if (method == zipconst::MethodShrunk) return unshrink(input, output);
    if (method == zipconst::MethodImploded) return explode(input, output, flags, compressedSize, uncompressedSize);
    // A method other than these two is taken as reduced: the first reduced method gives MinFactor,
    // and each next one a factor one higher.
    return unreduce(input, output, method - zipconst::MethodReduced1 + reduce_format::MinFactor, uncompressedSize);
}

void SlidingWindow::copy(unsigned distance, unsigned length) {
    const unsigned mask = static_cast<unsigned>(window_.size()) - 1;
    // Unsigned wrap and the mask find a source behind the window's start: with 8192 bytes, w_ 10
    // and distance 20, from is 8182.
    unsigned from = (w_ - distance) & mask;
    while (length > 0) {
        // A run stops at the end of the window or of its source, whichever comes first.
        const unsigned run = std::min({length, static_cast<unsigned>(window_.size()) - w_,
                                       static_cast<unsigned>(window_.size()) - from});
        // Disjoint ranges are copied at once; overlapping ones go byte by byte, so distance 1
        // repeats one byte length times.
        if (from + run <= w_ || w_ + run <= from) {
            std::copy_n(window_.begin() + from, run, window_.begin() + w_);
        } else {
            for (unsigned i = 0; i < run; ++i) window_[w_ + i] = window_[from + i];
        }
        w_ += run;
        from = (from + run) & mask;
        length -= run;
        if (w_ == window_.size()) deliver();
    }
}

void SlidingWindow::finish() {
    if (w_ > 0) output_.deliver(window_.data(), w_);
    w_ = 0;
}

void SlidingWindow::deliver() {
    output_.deliver(window_.data(), window_.size());
    w_ = 0;
}

}  // namespace zip
