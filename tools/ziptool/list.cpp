// ziptool list [--sort MODE] ARCHIVE: one line per entry in the sorted order, then the
// archive comment. Fields are separated by tabs; names and comments have "\", tab, CR, LF and
// NUL escaped, so that every entry is one line whatever its bytes.

#include "Commands.h"
#include "Escaped.h"

#include "codepages/DosDateTime.h"
#include "zip/LgUnZip.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Reads the options, opens the archive with its entries in the chosen order, and writes one
// tab-separated line per entry, then a comment line, each through writeLine, which throws on any
// failed write. sortModeNamed indexes this table by the sort mode's value, so its order must match
// the enum from ByName to ByNone.
const char* const sortModes[] = {"ByName", "ByFileName", "ByDirectoryName", "ByDate", "ByCompressedSize",
                                 "ByUnCompressedSize", "ByRate", "ByNone"};

TZipSortMode sortModeNamed(const std::string& name) {
    for (int mode = ByName; mode <= ByNone; ++mode) {
        if (name == sortModes[mode]) return static_cast<TZipSortMode>(mode);
    }
    throw std::runtime_error("unknown sort mode: " + name);
}

void writeLine(const std::string& line) {
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fputc('\n', stdout) == EOF)
        throw std::runtime_error("cannot write standard output");
}

int list(const std::vector<std::string>& args) {
    TZipSortMode mode = ByNone;
    std::string archive;
    // A later bare word replaces an earlier one, so the last one names the archive; a final
    // "--sort" with nothing after it falls through and becomes that name.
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
        char fields[128];
        std::snprintf(fields, sizeof fields, "\t%u\t%u\t%u\t%08X\t%04d-%02d-%02d %02d:%02d:%02d\t%04X\t",
                      e.compression_method, e.compressed_size, e.uncompressed_size, e.crc32, t.year, t.month, t.day,
                      t.hour, t.minute, t.second, e.general_purpose_bit_flag);
        // Only the name and the comment are escaped, as only these free-text fields can hold a tab
        // or a line break.
        writeLine(escaped(e.fullName()) + fields + escaped(zip.FileComment(i)));
    }
    // This line comes last even for an empty archive; an empty comment still prints "comment" and
    // a tab.
    writeLine("comment\t" + escaped(zip.ZipComment()));
    zip.KeepZipOpen = false;
    zip.CloseZip();
    return 0;
}

const Command command("list", "[--sort ByName|ByFileName|ByDirectoryName|ByDate|ByCompressedSize|ByUnCompressedSize|ByRate|ByNone] ARCHIVE",
                      escapingErrors<list>);

}  // namespace
