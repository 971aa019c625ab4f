// An update over outside bytes, in a real temporary folder: one new file is added to an old
// archive of any bytes. The update is refused and the old archive stays as it was, or every old
// entry reads from the new archive as it read from the old: its local header, name, extra field
// and data, as far as the old archive held them, and the new archive is no larger than the old
// one and the added file's entry, so that no bytes are copied twice. No temporary file is left
// behind. The first
// byte picks the action (update or replace) and the packing level; the rest is the old archive.

#include "Expect.h"
#include "zip/LgZip.h"
#include "zip/ZipConst.h"
#include "zip/ZipErrors.h"

#include "RunFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utime.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path& root() {
    static const fs::path& folder = []() -> const fs::path& {
        const fs::path& path = runFolder("zipupdate");
        fs::create_directory(path / "tmp");
        return path;
    }();
    return folder;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What "new.txt" holds, and its CRC.
constexpr const char* AddedBytes = "new\n";
constexpr std::uint32_t AddedCrc = 0x340A50C8;

struct Place {
    std::string name;
    std::uint32_t offset;
    std::uint32_t compressedSize;
    std::uint32_t crc;
    std::int64_t centralSize;
};

// The old entries where the directory puts them, in its order; none when it cannot be read.
std::vector<Place> placesIn(const fs::path& archive) {
    std::vector<Place> places;
    try {
        TLgUnZip reader(linuxFileSystem(), noUi());
        reader.DoProcessMessages = false;
        reader.SetZipName(archive.string());
        reader.OpenZip();
        for (int i = 0; i < reader.Count(); ++i) {
            const TZipHeaderInfo& entry = reader.Entry(i);
            places.push_back({entry.fullName(), entry.relative_offset, entry.compressed_size, entry.crc32, entry.centralHeaderSize()});
        }
    } catch (const EZipException&) {
        places.clear();
    }
    return places;
}

// The bytes a reader takes for the entry at `offset`: its local header with the name and extra
// field it declares, and the data the directory gives it, cut at the archive's end.
std::size_t viewLength(const std::string& archive, std::uint32_t offset, std::uint32_t compressedSize) {
    using namespace zipconst;
    if (offset >= archive.size()) return 0;
    const std::size_t left = archive.size() - offset;
    if (left < LocalHeaderSize) return left;
    const auto* header = reinterpret_cast<const std::uint8_t*>(archive.data()) + offset;
    const std::size_t length = std::size_t{LocalHeaderSize} + readU16(header + LocalNameLength) +
                               readU16(header + LocalExtraLength) + compressedSize;
    return std::min(length, left);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    const fs::path archive = root() / "old.zip";
    const fs::path added = root() / "new.txt";
    const std::string old(reinterpret_cast<const char*>(data + 1), size - 1);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << old;
    std::ofstream(added, std::ios::binary | std::ios::trunc) << AddedBytes;
    // 2030-01-01 00:00 UTC: newer than any entry the fuzzer is likely to date.
    const utimbuf when{1893456000, 1893456000};
    ::utime(added.c_str(), &when);
    const std::vector<Place> before = placesIn(archive);

    TLgZip zip(linuxFileSystem(), noUi());
    zip.DoProcessMessages = false;
    zip.SetRootDir(root().string());
    zip.SetRelativePaths(true);
    zip.TempPath = (root() / "tmp").string();
    zip.ZipAction = (choice & 1) ? zaReplace : zaUpdate;
    zip.PackLevel = (choice & 2) ? 0 : 6;
    bool written = false;
    try {
        zip.SetZipName(archive.string());
        zip.FilesList = {added.string()};
        zip.Zip();
        written = true;
    } catch (const EZipException&) {
    }

    for (const auto& entry : fs::recursive_directory_iterator(root()))
        expect(entry.path().filename().string().rfind("LGZ", 0) != 0);
    const std::string now = bytesOf(archive);
    if (!written) {
        expect(now == old);
        return 0;
    }
    const std::vector<Place> after = placesIn(archive);
    expect(after.size() >= before.size());
    std::size_t addedEntry = 0;
    for (const Place& is : after) {
        if (is.name == "new.txt" && is.crc == AddedCrc)
            addedEntry += viewLength(now, is.offset, is.compressedSize) + static_cast<std::size_t>(is.centralSize);
    }
    expect(now.size() <= old.size() + addedEntry);
    // Entries are matched by name: entries sharing a place may be listed in another order once
    // each has its own.
    for (const Place& was : before) {
        const std::size_t length = viewLength(old, was.offset, was.compressedSize);
        bool replaced = false;
        bool found = false;
        for (const Place& is : after) {
            if (is.name != was.name) continue;
            // The entry written for the new file in place of an old one of its name.
            replaced = replaced || is.crc == AddedCrc;
            // An entry placed past the old archive's end had nothing to read.
            found = found || length == 0 || (is.offset + length <= now.size() && now.compare(is.offset, length, old, was.offset, length) == 0);
        }
        expect(replaced || found);
    }
    return 0;
}
