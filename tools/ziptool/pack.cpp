// ziptool pack ARCHIVE [--level N] [--action update|replace|freshen] [--password P]
//              [--volume-size N [--first-volume-size N]] FILE-OR-PATTERN...: adds the files to the
// archive, each with the folder it is named with. A pattern is a wildcard mask with an optional
// folder; a leading ">" searches the subfolders too. With a password every new entry is
// encrypted; with a volume size a new archive is written as numbered volumes of at most N bytes
// (ARCHIVE's name with ".001", ".002"... unless it fits one; the first may have its own size),
// and the name of the last volume, which a reader opens, is printed on standard error. Prints
// the number of files written; each file or folder that is skipped is named on standard error
// and makes the exit status 1. SIGINT, SIGTERM or SIGHUP ends it by that signal, with the old
// archive as it was and nothing of the pass left behind.

#include "Commands.h"
#include "Escaped.h"
#include "Interrupts.h"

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
    InterruptibleUi ui;
    TLgZip zip(linuxFileSystem(), ui);
    std::string archive;
    int volumeSize = 0;
    int firstVolumeSize = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--level" && i + 1 < args.size()) {
            zip.PackLevel = std::stoi(args[++i]);
        } else if (args[i] == "--action" && i + 1 < args.size()) {
            zip.ZipAction = actionNamed(args[++i]);
        } else if (args[i] == "--password" && i + 1 < args.size()) {
            zip.Password = args[++i];
        } else if (args[i] == "--volume-size" && i + 1 < args.size()) {
            volumeSize = std::stoi(args[++i]);
        } else if (args[i] == "--first-volume-size" && i + 1 < args.size()) {
            firstVolumeSize = std::stoi(args[++i]);
        } else if (archive.empty()) {
            archive = args[i];
        } else {
            zip.FilesList.push_back(args[i]);
        }
    }
    if (archive.empty()) throw std::invalid_argument("no archive given");
    if (volumeSize < 0 || firstVolumeSize < 0) throw std::invalid_argument("a volume size must be positive");
    if (firstVolumeSize > 0 && volumeSize == 0) throw std::invalid_argument("--first-volume-size needs --volume-size");
    if (volumeSize > 0) {
        TMultiZipInfo volumes = zip.MultiZipInfo();
        volumes.MultiMode = mmBlocks;
        volumes.BlockSize = volumeSize;
        volumes.FirstBlockSize = firstVolumeSize > 0 ? firstVolumeSize : volumeSize;
        zip.SetMultiZipInfo(volumes);
    }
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
    if (zip.ZipName() != archive) std::fprintf(stderr, "last volume: %s\n", escaped(zip.ZipName()).c_str());
    return skipped ? 1 : 0;
}

const Command command("pack",
                      "ARCHIVE [--level N] [--action update|replace|freshen] [--password P] "
                      "[--volume-size N [--first-volume-size N]] FILE-OR-PATTERN...",
                      escapingErrors<interruptible<pack>>);

}  // namespace
