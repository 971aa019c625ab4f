// Unreduce over outside bytes: see OldMethodFuzz.h for the input's header and the checks.

#include "OldMethodFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return oldmethodfuzz::fuzz(zipconst::MethodReduced1, data, size);
}
