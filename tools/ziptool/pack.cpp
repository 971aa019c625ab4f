// ziptool pack ARCHIVE [--level N] [--action update|replace|freshen] FILE-OR-PATTERN...: adds the
// files to the archive, each with the folder it is named with. A pattern is a wildcard mask
// with an optional folder; a leading ">" searches the subfolders too. Prints the number of
// files written; each file or folder that is skipped is named on standard error and makes the
// exit status 1.

#include "Commands.h"
#include "Escaped.h"

#include "zip/LgZip.h"

#include <cstdio>
#include <stdexcept>

namespace {

TZipAction actionNamed(const std::string& name) {
    if (name == "update") return zaUpdate;
    if (name == "replace") return zaReplace;
    if (name == "freshen") return zaFreshen;
    throw std::invalid_argument("unknown action " + name);
}

int pack(const std::vector<std::string>& args) {
    TLgZip zip;
    std::string archive;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--level" && i + 1 < args.size()) {
            zip.PackLevel = std::stoi(args[++i]);
        } else if (args[i] == "--action" && i + 1 < args.size()) {
            zip.ZipAction = actionNamed(args[++i]);
        } else if (archive.empty()) {
            archive = args[i];
        } else {
            zip.FilesList.push_back(args[i]);
        }
    }
    if (archive.empty()) throw std::invalid_argument("no archive given");
    zip.SetStorePaths(true);
    bool skipped = false;
    zip.OnNoSuchFile = [&](TLgZip&, const std::string& name) {
        std::fprintf(stderr, "skipped (not found): %s\n", escaped(name).c_str());
        skipped = true;
    };
    zip.OnSkippingFile = [&](TLgUnZip&, TSkipReason reason, const std::string& name, int) {
        // A file named twice is packed once: nothing is missing.
        const bool twice = reason == srNoOverwrite;
        std::fprintf(stderr, "%s: %s\n", twice ? "named twice, packed once" : "skipped (cannot read)",
                     escaped(name).c_str());
        skipped = skipped || !twice;
    };
    zip.SetZipName(archive);
    std::printf("%d\n", zip.Zip());
    return skipped ? 1 : 0;
}

const Command command("pack", "ARCHIVE [--level N] [--action update|replace|freshen] FILE-OR-PATTERN...",
                      escapingErrors<pack>);

}  // namespace
