#include "zip/ZipCrypt.h"

#include "zip/ZipConst.h"

#include <array>
#include <cerrno>
#include <random>
#include <sys/random.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZIPCRYPT_CLMUL 1
#endif

namespace zipcrypt {

namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> crcTable = makeCrcTable();

// Table k gives the CRC step of a byte followed by k zero bytes, so that eight bytes take one
// step of eight independent look-ups.
constexpr std::array<std::array<std::uint32_t, 256>, 8> makeSliceTables() {
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    tables[0] = makeCrcTable();
    for (int k = 1; k < 8; ++k) {
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t before = tables[k - 1][i];
            tables[k][i] = (before >> 8) ^ tables[0][before & 0xFF];
        }
    }
    return tables;
}

constexpr std::array<std::array<std::uint32_t, 256>, 8> sliceTables = makeSliceTables();

std::uint32_t load32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t sliceBy8(std::uint32_t c, const std::uint8_t* data, std::size_t length) {
    const auto& t = sliceTables;
    for (; length >= 8; data += 8, length -= 8) {
        const std::uint32_t low = c ^ load32(data);
        const std::uint32_t high = load32(data + 4);
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (std::size_t i = 0; i < length; ++i) c = crcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c;
}

#ifdef ZIPCRYPT_CLMUL
// Carry-less multiplication folds 64 bytes a step, in four independent 16-byte lanes, then the
// lanes into one and the last 128 bits down to the 32-bit register by a Barrett reduction. The
// constants are x^k mod P for the fold distances (bit-reflected, as the register is) and, for
// the reduction, floor(x^64 / P) and P itself. Takes length >= 64, a multiple of 16.
[[gnu::target("pclmul,sse4.1")]] inline __m128i load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

[[gnu::target("pclmul,sse4.1")]] inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

[[gnu::target("pclmul,sse4.1")]] std::uint32_t foldCrc(std::uint32_t c, const std::uint8_t* data, std::size_t length) {
    const __m128i by64 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
    const __m128i by16 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
    const __m128i by4 = _mm_set_epi64x(0, 0x163CD6124);
    const __m128i barrett = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(int(c)));
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    for (data += 64, length -= 64; length >= 64; data += 64, length -= 64) {
        x1 = fold(x1, by64, load(data));
        x2 = fold(x2, by64, load(data + 16));
        x3 = fold(x3, by64, load(data + 32));
        x4 = fold(x4, by64, load(data + 48));
    }
    __m128i x = fold(fold(fold(x1, by16, x2), by16, x3), by16, x4);
    for (; length >= 16; data += 16, length -= 16) x = fold(x, by16, load(data));

    // 128 bits to 64, 64 to 32 (each step appending the 32 zero bits a CRC implies), then the
    // reduction.
    x = _mm_xor_si128(_mm_clmulepi64_si128(by16, x, 0x01), _mm_srli_si128(x, 8));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), by4, 0x00), _mm_srli_si128(x, 4));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool canFold() {
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}
#endif

}  // namespace

std::uint32_t CRC32Byte(std::uint8_t b, std::uint32_t c) { return crcTable[(c ^ b) & 0xFF] ^ (c >> 8); }

// The writer runs every byte of a file through here, an encrypted one twice: processors with
// carry-less multiplication take a long buffer's whole 16-byte pieces several times faster than
// the tables, which take the rest and serve every other processor.
std::uint32_t UpdateCRC(std::uint32_t c, const std::uint8_t* data, std::size_t length) {
#ifdef ZIPCRYPT_CLMUL
    if (length >= 64 && canFold()) {
        const std::size_t folded = length & ~std::size_t(15);
        c = foldCrc(c, data, folded);
        data += folded;
        length -= folded;
    }
#endif
    return sliceBy8(c, data, length);
}

std::uint32_t crc32Of(const std::uint8_t* data, std::size_t length) { return ~UpdateCRC(CrcInit, data, length); }

void TZipKeys::InitKeys(std::string_view password) {
    key0 = 0x12345678;
    key1 = 0x23456789;
    key2 = 0x34567890;
    for (char c : password) UpdateKeys(static_cast<std::uint8_t>(c));
}

void TZipKeys::UpdateKeys(std::uint8_t c) {
    key0 = CRC32Byte(c, key0);
    key1 = (key1 + (key0 & 0xFF)) * 134775813u + 1;
    key2 = CRC32Byte(static_cast<std::uint8_t>(key1 >> 24), key2);
}

std::uint8_t TZipKeys::DecryptByte() const {
    const std::uint32_t t = (key2 & 0xFFFF) | 2;
    return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

void TZipKeys::decrypt(std::uint8_t* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        data[i] ^= DecryptByte();
        UpdateKeys(data[i]);
    }
}

std::uint8_t TZipKeys::zencode(std::uint8_t c) {
    const std::uint8_t t = DecryptByte();
    UpdateKeys(c);
    return c ^ t;
}

void TZipKeys::encrypt(std::uint8_t* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) data[i] = zencode(data[i]);
}

void randomBytes(std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t got = ::getrandom(data, length, 0);
        if (got < 0 && errno == EINTR) continue;
        // Without the system's source the bytes still differ between entries and runs.
        if (got <= 0) {
            std::random_device device;
            for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(device());
            return;
        }
        data += got;
        length -= static_cast<std::size_t>(got);
    }
}

std::uint8_t DecryptHeader(TZipKeys& keys, std::string_view password, std::uint8_t* header12) {
    keys.InitKeys(password);
    keys.decrypt(header12, zipconst::EncryptionHeaderSize);
    return header12[zipconst::EncryptionHeaderSize - 1];
}

std::uint8_t expectedCheckByte(std::uint16_t flags, std::uint32_t crc32, std::uint32_t dosDateTime) {
    if (flags & zipconst::FlagDataDescriptor) return static_cast<std::uint8_t>((dosDateTime & 0xFFFF) >> 8);
    return static_cast<std::uint8_t>(crc32 >> 24);
}

}  // namespace zipcrypt
