#pragma once
// CRC-32 and the traditional PKWARE cipher: one definition for the reader and the writer.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zipcrypt {

inline constexpr std::uint32_t CrcInit = 0xFFFFFFFF;

std::uint32_t CRC32Byte(std::uint8_t b, std::uint32_t c);
// Runs a register over the bytes; an entry's CRC is UpdateCRC(CrcInit, ...) with all bits
// inverted at the end (see crc32Of).
std::uint32_t UpdateCRC(std::uint32_t c, const std::uint8_t* data, std::size_t length);
std::uint32_t crc32Of(const std::uint8_t* data, std::size_t length);

// The three-key cipher state.
struct TZipKeys {
    std::uint32_t key0 = 0x12345678;
    std::uint32_t key1 = 0x23456789;
    std::uint32_t key2 = 0x34567890;

    // The password's bytes are taken as they are (the archive's own 8-bit text).
    void InitKeys(std::string_view password);
    void UpdateKeys(std::uint8_t c);
    std::uint8_t DecryptByte() const;
    // In place; the key update always takes the plain byte.
    void decrypt(std::uint8_t* data, std::size_t length);
    // Encrypts one byte: the keystream byte of the keys before it, the keys then updated with
    // the plain byte.
    std::uint8_t zencode(std::uint8_t c);
    void encrypt(std::uint8_t* data, std::size_t length);
};

// Runs InitKeys and decrypts the 12-byte encryption header in place; returns its last plain
// byte, the check byte. The keys are left ready for the entry's data.
std::uint8_t DecryptHeader(TZipKeys& keys, std::string_view password, std::uint8_t* header12);

// Fills the buffer from the system's random source, so that no two entries share the
// encryption header's leading bytes, however quickly they are written.
void randomBytes(std::uint8_t* data, std::size_t length);

// The byte the check byte must equal: the CRC's high byte, or the DOS time's high byte when
// the sizes and CRC come in a data descriptor.
std::uint8_t expectedCheckByte(std::uint16_t flags, std::uint32_t crc32, std::uint32_t dosDateTime);

}  // namespace zipcrypt
