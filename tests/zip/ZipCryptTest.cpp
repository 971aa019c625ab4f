/*
 * Checks the CRC-32 routines and the traditional ZIP password cipher. The CRC tests compare
 * one-shot, chunked and long-buffer calls against a byte-at-a-time reference built from CRC32Byte.
 * The cipher tests check key setup from a password, and that encryption and decryption from equal
 * key states undo each other even when split over several calls. They also check how the 12-byte
 * encryption header yields its check byte.
 */
#include "zip/ZipCrypt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zipcrypt;

// Feeds the string's bytes to crc32Of as unsigned bytes; its result is the finished CRC, the same
// value the piecewise test gets by complementing the running register.
std::uint32_t crcOf(const std::string& s) {
    return crc32Of(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// 0xCBF43926 is the usual CRC-32 check value over the nine ASCII digits.
TEST(ZipCrypt, crcOfTheCheckString) { EXPECT_EQ(crcOf("123456789"), 0xCBF43926u); }

TEST(ZipCrypt, crcOfNothingIsZero) { EXPECT_EQ(crcOf(""), 0u); }

TEST(ZipCrypt, crcRunsOverPiecesLikeOverTheWhole) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    std::uint32_t c = CrcInit;
    // UpdateCRC returns the running register, so a second call picks up where a split at byte 10
    // stopped; only the final complement turns it into the CRC that crcOf gives for the whole
    // text.
    c = UpdateCRC(c, reinterpret_cast<const std::uint8_t*>(text.data()), 10);
    c = UpdateCRC(c, reinterpret_cast<const std::uint8_t*>(text.data()) + 10, text.size() - 10);
    EXPECT_EQ(~c, 0x414FA339u);
    EXPECT_EQ(crcOf(text), 0x414FA339u);
}

TEST(ZipCrypt, crcOfBuffersAtEveryLengthAndAlignmentIsTheByteStepsCrc) {
    std::vector<std::uint8_t> bytes(80);
    std::uint32_t x = 99;
    // Deterministic pseudo-random bytes from a linear congruential step, keeping bits 16 to 23 of
    // each state.
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
    // Starts 0 to 7 with every length up to the buffer's end cover each offset within an 8-byte
    // word and each tail length.
    for (std::size_t start = 0; start < 8; ++start) {
        for (std::size_t length = 0; start + length <= bytes.size(); ++length) {
            std::uint32_t stepwise = CrcInit;
            // Reference register: CRC32Byte takes the byte first and the register second, one byte
            // per call.
            for (std::size_t i = start; i < start + length; ++i) stepwise = CRC32Byte(bytes[i], stepwise);
            EXPECT_EQ(UpdateCRC(CrcInit, bytes.data() + start, length), stepwise) << start << " " << length;
        }
    }
}

// Long buffers take the folding path where the processor has one: every length from 0 to a few
// 64-byte steps past its minimum, at every alignment of a 16-byte load, from a register that is
// not the initial one as well.
TEST(ZipCrypt, crcOfLongBuffersAtEveryLengthAndAlignmentIsTheByteStepsCrc) {
    std::vector<std::uint8_t> bytes(700);
    std::uint32_t x = 7;
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
    // A second, arbitrary start register shows UpdateCRC continues from any state, not only from
    // CrcInit.
    for (const std::uint32_t initial : {CrcInit, 0x1234ABCDu}) {
        for (std::size_t start = 0; start < 16; ++start) {
            std::uint32_t stepwise = initial;
            // stepwise grows by one byte after each check, so it always holds the reference for
            // the current length without being recomputed from the start.
            for (std::size_t length = 0; start + length <= bytes.size(); ++length) {
                EXPECT_EQ(UpdateCRC(initial, bytes.data() + start, length), stepwise) << start << " " << length;
                // The guard stops at the last byte, where start plus length has reached the
                // buffer's end.
                if (start + length < bytes.size()) stepwise = CRC32Byte(bytes[start + length], stepwise);
            }
        }
    }
}

TEST(ZipCrypt, initKeysGiveThePublishedConstants) {
    TZipKeys keys;
    // Zeroing first shows InitKeys sets all three keys itself; an empty password leaves exactly
    // the starting constants.
    keys.key0 = keys.key1 = keys.key2 = 0;
    keys.InitKeys("");
    EXPECT_EQ(keys.key0, 0x12345678u);
    EXPECT_EQ(keys.key1, 0x23456789u);
    EXPECT_EQ(keys.key2, 0x34567890u);
}

TEST(ZipCrypt, passwordChangesTheKeys) {
    TZipKeys keys;
    // Equal passwords give equal keys, so the setup depends on nothing but the password.
    keys.InitKeys("secret");
    EXPECT_NE(keys.key0, 0x12345678u);
    TZipKeys again;
    again.InitKeys("secret");
    EXPECT_EQ(keys.key0, again.key0);
    EXPECT_EQ(keys.key1, again.key1);
    EXPECT_EQ(keys.key2, again.key2);
}

TEST(ZipCrypt, encryptThenDecryptFromTheSameStateGivesThePlainBytes) {
    std::vector<std::uint8_t> plain(300);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::vector<std::uint8_t> data = plain;
    TZipKeys writer;
    writer.InitKeys("pass word");
    writer.encrypt(data.data(), data.size());
    EXPECT_NE(data, plain);
    TZipKeys reader;
    reader.InitKeys("pass word");
    // Decrypting in calls of 100 and 200 bytes matches one 300-byte encryption because each call
    // leaves the keys advanced for the next byte.
    reader.decrypt(data.data(), 100);  // in pieces: the state carries over
    reader.decrypt(data.data() + 100, data.size() - 100);
    EXPECT_EQ(data, plain);
}

TEST(ZipCrypt, headerCheckByteComesFromCrcOrFromTimeWithADescriptor) {
    // Flag bit 3 (0x0008) is clear in 0x0001, so the check byte is the CRC's top byte, 0xAB; in
    // 0x0009 it is set, so it is bits 8 to 15 of the time 0x12345678, giving 0x56.
    EXPECT_EQ(expectedCheckByte(0x0001, 0xAB123456, 0x12345678), 0xAB);
    EXPECT_EQ(expectedCheckByte(0x0009, 0xAB123456, 0x12345678), 0x56);
}

TEST(ZipCrypt, decryptHeaderReturnsTheLastPlainByteAndLeavesTheKeysForTheData) {
    std::uint8_t header[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xC7};
    std::uint8_t data[4] = {'d', 'a', 't', 'a'};
    TZipKeys writer;
    writer.InitKeys("pw");
    writer.encrypt(header, 12);
    writer.encrypt(data, 4);
    TZipKeys reader;
    // reader is never initialised here: DecryptHeader sets its keys from the password, decrypts
    // all 12 header bytes and returns the twelfth, 0xC7, leaving the keys on the data that
    // follows.
    EXPECT_EQ(DecryptHeader(reader, "pw", header), 0xC7);
    reader.decrypt(data, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "data");
}

}  // namespace
