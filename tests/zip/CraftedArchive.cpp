/*
 * Builds ZIP archives byte by byte for the extraction tests. record turns an Entry into a Record
 * holding the CRC, the sizes and the data, deflated and/or encrypted. archive lays out each
 * record's local header and data, lets an optional tamper callback change the bytes or the
 * records, and then writes the central directory and end record from the records as they stand at
 * that point. Every multi-byte field is written low byte first through put16 and put32.
 */
#include "CraftedArchive.h"

#include "zip/ZipCrypt.h"

namespace crafted {

namespace {

// ZIP fields are little-endian; a v above 0xFFFF keeps only its low 16 bits.
void put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The entry's CRC and size, and its data as they are.
Record plainRecord(const Entry& entry) {
    Record r;
    r.entry = entry;
    r.data = Bytes(entry.data.begin(), entry.data.end());
    // The CRC and uncompressed size come from the plain bytes, before any compression or
    // encryption.
    r.crc = zipcrypt::crc32Of(r.data.data(), r.data.size());
    r.uncompressedSize = static_cast<std::uint32_t>(r.data.size());
    return r;
}

void encryptWithPassword(Record& r) {
    if (r.entry.password.empty()) return;
    // Bit 0 of the general-purpose flags marks the entry as encrypted.
    r.flags |= 1;
    // The traditional cipher's 12-byte header: its last byte is the CRC's high byte, which a
    // reader compares after decrypting to check the password.
    Bytes header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, static_cast<std::uint8_t>(r.crc >> 24)};
    zipcrypt::TZipKeys keys;
    keys.InitKeys(r.entry.password);
    // The header is encrypted first and the data after it with the same running keys, which is the
    // order a reader decrypts in.
    keys.encrypt(header.data(), header.size());
    keys.encrypt(r.data.data(), r.data.size());
    // The header goes in front after encryption, so the compressed size written later includes its
    // 12 bytes.
    r.data.insert(r.data.begin(), header.begin(), header.end());
}

}  // namespace

Record record(const Entry& entry) {
    Record r = plainRecord(entry);
    if (entry.method == 8) {
        // What does not shrink is stored, as the writer does.
        const Deflated deflated = deflateBytes(r.data, 6);
        // This may be 0 when deflating did not shrink the data, so the headers name the method
        // actually used.
        r.entry.method = deflated.entry.compression_method;
        r.data = deflated.data;
    }
    encryptWithPassword(r);
    return r;
}

Record compressedRecord(const Entry& entry, std::uint16_t flags, const Bytes& compressed) {
    Record r = plainRecord(entry);
    // The flags are set before encryption, which ORs bit 0 into them.
    r.flags = flags;
    r.data = compressed;
    encryptWithPassword(r);
    return r;
}

namespace {

// The fields both headers hold, from the version needed to the extra field's length.
void sharedFields(Bytes& out, const Record& r) {
    // Version needed to extract: 2.0.
    put16(out, 20);
    put16(out, r.flags);
    put16(out, r.entry.method);
    put32(out, r.entry.dosDateTime);
    put32(out, r.crc);
    // Compressed size is the data as written, encryption header included.
    put32(out, static_cast<std::uint32_t>(r.data.size()));
    put32(out, r.uncompressedSize);
    put16(out, static_cast<unsigned>(r.entry.name.size()));
    put16(out, 0);
}

}  // namespace

void localHeader(Bytes& out, const Record& r) {
    // Local file header signature.
    put32(out, 0x04034B50);
    sharedFields(out, r);
    out.insert(out.end(), r.entry.name.begin(), r.entry.name.end());
}

Bytes archive(std::vector<Record> records, const std::function<void(Bytes&, std::vector<Record>&)>& tamper) {
    Bytes out;
    for (Record& r : records) {
        const std::uint32_t at = static_cast<std::uint32_t>(out.size());
        localHeader(out, r);
        out.insert(out.end(), r.data.begin(), r.data.end());
        // A record whose offset is already set keeps it, so its directory entry can point at
        // another record's header.
        if (r.offset == 0) r.offset = at;
    }
    // Tamper runs after the local data and before the directory: changes to records reach the
    // directory entries, and bytes added to out move the directory's offset.
    if (tamper) tamper(out, records);
    const std::uint32_t central = static_cast<std::uint32_t>(out.size());
    for (const Record& r : records) {
        put32(out, 0x02014B50);
        // Version made by; the shared fields then start at version needed.
        put16(out, 20);
        sharedFields(out, r);
        // Comment length, disk number start and internal attributes are all zero.
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, r.entry.attributes);
        put32(out, r.offset);
        out.insert(out.end(), r.entry.name.begin(), r.entry.name.end());
    }
    // Central directory size is everything written since its start.
    const std::uint32_t size = static_cast<std::uint32_t>(out.size()) - central;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and in total are both the record count.
    put16(out, static_cast<unsigned>(records.size()));
    put16(out, static_cast<unsigned>(records.size()));
    put32(out, size);
    put32(out, central);
    // Archive comment length is zero.
    put16(out, 0);
    return out;
}

Bytes archive(const std::vector<Entry>& entries) {
    std::vector<Record> records;
    for (const Entry& e : entries) records.push_back(record(e));
    // No tamper, so the records are written as record() made them.
    return archive(records);
}

}  // namespace crafted
