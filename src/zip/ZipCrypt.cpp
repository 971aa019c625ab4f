#include "zip/ZipCrypt.h"

#include "zip/ZipConst.h"

#include <array>
#include <cerrno>
#include <random>
#include <sys/random.h>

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
// step of eight independent look-ups: the writer runs every byte of a file through the CRC, an
// encrypted one twice.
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

}  // namespace

std::uint32_t CRC32Byte(std::uint8_t b, std::uint32_t c) { return crcTable[(c ^ b) & 0xFF] ^ (c >> 8); }

std::uint32_t UpdateCRC(std::uint32_t c, const std::uint8_t* data, std::size_t length) {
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
