#pragma once
// Archives crafted field by field for the extraction tests: each entry's record as it will be
// written, which a test may change before the archive is put together.

#include "DeflateTestSupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace crafted {

inline constexpr std::uint32_t Dos2020 = 0x50A56000;  // 2020-05-05 12:00:00
inline constexpr std::uint32_t Dos2021 = 0x52A56000;  // 2021-05-05 12:00:00

struct Entry {
    Entry(std::string name, std::string data, std::uint16_t method = 8, std::string password = "",
          std::uint32_t dosDateTime = Dos2020, std::uint32_t attributes = 0x20)
        : name(std::move(name)), data(std::move(data)), method(method), password(std::move(password)),
          dosDateTime(dosDateTime), attributes(attributes) {}

    std::string name;  // as stored, bytes as they are
    std::string data;  // the file's bytes
    std::uint16_t method;
    std::string password;  // encrypted with the traditional cipher when not empty
    std::uint32_t dosDateTime;
    std::uint32_t attributes;
};

// A stored record of the archive as it will be written; tests change fields before writing.
struct Record {
    Entry entry{"", ""};
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t uncompressedSize = 0;
    Bytes data;  // compressed, encrypted
    std::uint32_t offset = 0;
};

// The record of an entry: deflated (or stored when that is smaller) for method 8, the bytes as
// they are for any other method, and encrypted when the entry has a password.
Record record(const Entry& entry);
// The record of an entry whose data (entry.data) another encoder compressed with entry.method.
Record compressedRecord(const Entry& entry, std::uint16_t flags, const Bytes& compressed);
void localHeader(Bytes& out, const Record& r);
// Local headers with data, then the central directory and the end record. Offsets already
// set in a record (not 0) are kept, for records that point into others.
Bytes archive(std::vector<Record> records, const std::function<void(Bytes&, std::vector<Record>&)>& tamper = {});
Bytes archive(const std::vector<Entry>& entries);

}  // namespace crafted
