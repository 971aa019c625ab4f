// Extraction over outside bytes, into a real temporary folder: whatever the archive holds, no
// file appears outside the destination and no temporary file is left behind. The first byte
// sets the options (recreated folders, root folder, overwrite mode, password); the rest is the
// archive.

#include "zip/LgUnZip.h"
#include "zip/ZipErrors.h"

#include "RunFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path& root() { return runFolder("unzip"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    const fs::path archive = root() / "archive.zip";
    const fs::path destination = root() / "dest";
    fs::remove_all(destination);
    fs::create_directories(destination / "docs");
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    // A file the archive may try to replace, and a link it must not write through.
    std::ofstream(destination / "a.txt") << "kept";
    fs::create_directory_symlink(root(), destination / "link");

    TLgUnZip zip(linuxFileSystem(), noUi());
    zip.DoAll = true;
    zip.DoProcessMessages = false;
    zip.RecreateDirs = (choice & 1) != 0;
    if (choice & 2) zip.SetRootDir("docs");
    zip.OverwriteMode = (choice & 4) ? Always : Never;
    zip.Password = (choice & 8) ? "pw" : "пароль";
    zip.IncompleteZipMode = (choice & 16) ? izAssumeBad : izAssumeMulti;
    // An entry may itself be named like a temporary file.
    std::set<fs::path> extracted;
    zip.OnEndUnZip = [&](TLgUnZip&, int, const std::string& name) { extracted.insert(fs::path(name)); };
    try {
        zip.SetZipName(archive.string());
        zip.SetDestDir(destination.string());
        zip.UnZip();
    } catch (const EZipException&) {
    }

    for (auto it = fs::recursive_directory_iterator(root()); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (it->is_regular_file() && p.filename().string().rfind("LGZ", 0) == 0 && !extracted.count(p)) std::abort();
        if (p == archive || p == destination) continue;
        const fs::path relative = p.lexically_relative(destination);
        if (relative.empty() || *relative.begin() == "..") std::abort();
    }
    if (fs::is_symlink(destination / "link") == false) std::abort();
    return 0;
}
