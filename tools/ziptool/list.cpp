// ziptool list [--sort MODE] ARCHIVE: one line per entry in the sorted order, then the
// archive comment. Fields are separated by tabs; comments have "\", tab, CR and LF escaped.

#include "Commands.h"

#include "platform/core/DosDateTime.h"
#include "zip/LgUnZip.h"

#include <cstdio>
#include <stdexcept>

namespace {

const char* const sortModes[] = {"ByName", "ByFileName", "ByDirectoryName", "ByDate", "ByCompressedSize",
                                 "ByUnCompressedSize", "ByRate", "ByNone"};

TZipSortMode sortModeNamed(const std::string& name) {
    for (int mode = ByName; mode <= ByNone; ++mode) {
        if (name == sortModes[mode]) return static_cast<TZipSortMode>(mode);
    }
    throw std::runtime_error("unknown sort mode: " + name);
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

int list(const std::vector<std::string>& args) {
    TZipSortMode mode = ByNone;
    std::string archive;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sort" && i + 1 < args.size()) {
            mode = sortModeNamed(args[++i]);
        } else {
            archive = args[i];
        }
    }
    if (archive.empty()) throw std::runtime_error("no archive given");

    TLgUnZip zip;
    zip.SortMode = mode;
    zip.KeepZipOpen = true;
    zip.SetZipName(archive);
    zip.OpenZip();
    for (int i = 0; i < zip.Count(); ++i) {
        const TZipHeaderInfo& e = zip.Entry(i);
        const dostime::Fields t = dostime::decode(e.last_mod_file_date_time);
        std::printf("%s\t%u\t%u\t%u\t%08X\t%04d-%02d-%02d %02d:%02d:%02d\t%04X\t%s\n", e.fullName().c_str(),
                    e.compression_method, e.compressed_size, e.uncompressed_size, e.crc32, t.year, t.month, t.day,
                    t.hour, t.minute, t.second, e.general_purpose_bit_flag, escaped(zip.FileComment(i)).c_str());
    }
    std::printf("comment\t%s\n", escaped(zip.ZipComment()).c_str());
    zip.KeepZipOpen = false;
    zip.CloseZip();
    return 0;
}

const Command command("list", "[--sort ByName|ByFileName|ByDirectoryName|ByDate|ByCompressedSize|ByUnCompressedSize|ByRate|ByNone] ARCHIVE", list);

}  // namespace
