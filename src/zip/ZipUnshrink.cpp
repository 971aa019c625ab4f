#include "zip/ZipUnshrink.h"

#include <array>
#include <memory>

namespace zip {

using namespace shrink_format;

namespace {

// The string table: each assigned code above 256 is an earlier code (its prefix) and one byte.
class CodeTable {
public:
    CodeTable() {
        for (unsigned code = FirstFreeCode; code < Codes; ++code) unused[code] = true;
    }

    // The lowest unused code from `from` up, or Codes when every one is taken.
    unsigned nextUnused(unsigned from) const {
        while (from < Codes && !unused[from]) ++from;
        return from;
    }

    // Frees every assigned code that is no other assigned code's prefix.
    void clearLeaves() {
        std::array<bool, Codes> isPrefix{};
        for (unsigned code = FirstFreeCode; code < Codes; ++code) {
            if (!unused[code]) isPrefix[prefix[code]] = true;
        }
        for (unsigned code = FirstFreeCode; code < Codes; ++code) {
            if (!isPrefix[code]) unused[code] = true;
        }
    }

    std::array<std::uint16_t, Codes> prefix{};
    std::array<std::uint8_t, Codes> suffix{};
    std::array<bool, Codes> unused{};
};

}  // namespace

OldMethodResult unshrink(InflateInput& input, InflateOutput& output) {
    BitInput bits(input);
    const auto table = std::make_unique<CodeTable>();
    // A string is built backwards from its last byte on this stack, then handed out whole.
    std::array<std::uint8_t, Codes> stack;
    unsigned width = InitialCodeBits;
    unsigned next = FirstFreeCode;
    unsigned previous = Codes;  // no string yet
    std::uint8_t previousFirst = 0;
    unsigned code = 0;
    while (bits.read(width, code)) {
        if (code == ControlCode) {
            unsigned subCode = 0;
            if (!bits.read(width, subCode)) break;
            if (subCode == Widen) {
                if (width == MaxCodeBits) return OldMethodResult::CodeTooWide;
                ++width;
            } else if (subCode == PartialClear) {
                table->clearLeaves();
                next = table->nextUnused(FirstFreeCode);
            }
            continue;
        }
        if (previous == Codes) {
            if (code > 0xFF) return OldMethodResult::CodeBeforeString;
            previous = code;
            previousFirst = static_cast<std::uint8_t>(code);
            output.deliver(&previousFirst, 1);
            continue;
        }
        // With widths up to 13 bits every code lies within the table.
        std::size_t top = stack.size();
        unsigned walk = code;
        if (code >= FirstFreeCode && table->unused[code]) {
            // The code about to be assigned: the previous string and its own first byte.
            if (code != next) return OldMethodResult::FreeCodeNotNext;
            stack[--top] = previousFirst;
            walk = previous;
        }
        while (walk >= FirstFreeCode) {
            // A chain longer than the stack can only loop: no string outgrows the codes.
            if (top == 0) return OldMethodResult::ChainTooLong;
            stack[--top] = table->suffix[walk];
            walk = table->prefix[walk];
        }
        if (top == 0) return OldMethodResult::ChainTooLong;
        stack[--top] = static_cast<std::uint8_t>(walk);
        output.deliver(stack.data() + top, stack.size() - top);

        if (next < Codes) {
            table->prefix[next] = static_cast<std::uint16_t>(previous);
            table->suffix[next] = stack[top];
            table->unused[next] = false;
            next = table->nextUnused(next + 1);
        }
        previous = code;
        previousFirst = stack[top];
    }
    return OldMethodResult::Ok;
}

}  // namespace zip
